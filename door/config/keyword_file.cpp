#include "door/config/keyword_file.h"

#include "doorkit/config_reader.h"

namespace {

// Lines of 128 characters, any white space, the word as written.
constexpr KeywordLineRules kKeywordFileRules{128, 32, true, false};

}  // namespace

void ParseKeywordText(std::string_view text, const KeywordLineHandler& handler) {
  ParseKeywordLines(text, kKeywordFileRules, handler);
}

bool ReadKeywordFile(const std::string& fileName, const KeywordLineHandler& handler,
                     std::string* why) {
  return ReadKeywordLines(fileName, kKeywordFileRules, handler, why);
}
