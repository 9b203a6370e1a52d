#include "doorkit/config_reader.h"

#include <algorithm>

#include "base/file_names.h"
#include "base/whole_file.h"

namespace {

bool IsSpace(char c, const KeywordLineRules& rules) {
  if (c == ' ' || c == '\t')
    return true;
  return rules.anyWhiteSpace && (c == '\n' || c == '\v' || c == '\f' || c == '\r');
}

char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void ParseLine(std::string_view line, const KeywordLineRules& rules,
               const ConfigLineHandler& handler) {
  std::size_t end = line.find_first_of("\r\n;");
  if (end != std::string_view::npos)
    line = line.substr(0, end);

  std::size_t pos = 0;
  while (pos < line.size() && IsSpace(line[pos], rules))
    ++pos;
  if (pos == line.size())
    return;

  std::size_t keywordEnd = pos;
  while (keywordEnd < line.size() && !IsSpace(line[keywordEnd], rules))
    ++keywordEnd;
  std::string keyword(line.substr(pos, std::min(keywordEnd - pos, rules.maxKeywordLength)));
  if (rules.upperCaseKeyword) {
    for (char& c : keyword)
      c = ToUpperAscii(c);
  }

  std::size_t valueStart = keywordEnd;
  while (valueStart < line.size() && IsSpace(line[valueStart], rules))
    ++valueStart;
  std::size_t valueEnd = line.size();
  while (valueEnd > valueStart && IsSpace(line[valueEnd - 1], rules))
    --valueEnd;
  std::string value(line.substr(valueStart, valueEnd - valueStart));

  handler(keyword.c_str(), value.c_str());
}

constexpr KeywordLineRules kConfigRules{};

}  // namespace

void ParseKeywordLines(std::string_view text, const KeywordLineRules& rules,
                       const ConfigLineHandler& handler) {
  std::size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos)
    text = text.substr(0, eof);

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t newline = text.find('\n', start);
    std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
    // An over-long line is read in pieces, each a line of its own.
    for (std::size_t piece = start; piece < lineEnd; piece += rules.maxLineLength) {
      ParseLine(text.substr(piece, std::min(rules.maxLineLength, lineEnd - piece)), rules, handler);
    }
    start = lineEnd + 1;
  }
}

bool ReadKeywordLines(const std::string& fileName, const KeywordLineRules& rules,
                      const ConfigLineHandler& handler, std::string* why) {
  if (why)
    why->clear();
  std::string text;
  if (ReadWholeFile(ResolveFileName(fileName), text, why) != WholeFileRead::kRead)
    return false;
  ParseKeywordLines(text, rules, handler);
  return true;
}

void ParseConfigText(std::string_view text, const ConfigLineHandler& handler) {
  ParseKeywordLines(text, kConfigRules, handler);
}

bool ReadConfigFile(const std::string& fileName, const ConfigLineHandler& handler,
                    std::string* why) {
  return ReadKeywordLines(fileName, kConfigRules, handler, why);
}
