// The configuration file, line by line into the kit's reader and the door's keywords, each
// value also read as colour words. The first byte picks the rules of a keyword file of another
// kind for a second pass.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "door/config/config_keywords.h"
#include "doorkit/colour_name.h"
#include "doorkit/config_reader.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"

namespace {

bool HasEdgeBlank(std::string_view text, std::string_view blanks) {
  return !text.empty() && (blanks.find(text.front()) != std::string_view::npos ||
                           blanks.find(text.back()) != std::string_view::npos);
}

// Colour words as the configuration guide describes them, written out plainly.
std::uint8_t ColourByTheWords(std::string_view text) {
  static const std::pair<std::string_view, int> kWords[] = {
      {"BLACK", 0},   {"BLUE", 1},   {"GREEN", 2}, {"CYAN", 3},  {"RED", 4},
      {"MAGENTA", 5}, {"YELLOW", 6}, {"BROWN", 6}, {"WHITE", 7}, {"GREY", 7}};
  int attribute = 7;
  bool foreground = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of(" \t", pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string word(text.substr(pos, end - pos));
    for (char& c : word)
      c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (word == "BRIGHT")
      attribute |= 0x08;
    if (word == "FLASHING")
      attribute |= 0x80;
    for (const auto& [name, colour] : kWords) {
      if (word == name) {
        attribute = foreground ? (attribute & ~0x07) | colour : (attribute & ~0x70) | colour << 4;
        foreground = false;
      }
    }
    pos = end + 1;
  }
  return static_cast<std::uint8_t>(attribute);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t ruleBits = input.Byte();
  const std::uint8_t lineBits = input.Byte();
  const std::string_view text = input.Rest();
  // A NUL byte in the file ends the keyword or value handed over early.
  const bool nul = text.find('\0') != std::string_view::npos;

  static auto settings = std::make_unique<Settings>();
  static auto protocols = std::make_unique<ProtocolTable>();
  static RandomState random;
  *settings = Settings();
  *protocols = ProtocolTable();
  ParseConfigText(text, [&](const char* keyword, const char* value) {
    const std::string_view k(keyword);
    const std::string_view v(value);
    FUZZ_CHECK((nul || !k.empty()) && k.size() <= 32);
    FUZZ_CHECK(k.find_first_of(" \tabcdefghijklmnopqrstuvwxyz") == std::string_view::npos);
    FUZZ_CHECK(v.find_first_of("\r\n;") == std::string_view::npos);
    FUZZ_CHECK(nul || !HasEdgeBlank(v, " \t"));
    FUZZ_CHECK(k.size() + v.size() + (v.empty() ? 0 : 1) <= 256);
    FUZZ_CHECK(KitColourFromName(value) == ColourByTheWords(v));
    ApplyConfigKeywordTo(*settings, *protocols, random, keyword, value);
  });
  FUZZ_CHECK(SettingsHold(*settings));

  KeywordLineRules rules;
  rules.maxLineLength = 1 + lineBits;
  rules.maxKeywordLength = 1 + (ruleBits & 0x3F);
  rules.anyWhiteSpace = ruleBits & 0x40;
  rules.upperCaseKeyword = ruleBits & 0x80;
  const std::string_view blanks = rules.anyWhiteSpace ? " \t\n\v\f\r" : " \t";
  ParseKeywordLines(text, rules, [&](const char* keyword, const char* value) {
    const std::string_view k(keyword);
    const std::string_view v(value);
    FUZZ_CHECK((nul || !k.empty()) && k.size() <= rules.maxKeywordLength);
    FUZZ_CHECK(k.find_first_of(blanks) == std::string_view::npos);
    FUZZ_CHECK(nul || !HasEdgeBlank(v, blanks));
    FUZZ_CHECK(k.size() + v.size() + (v.empty() ? 0 : 1) <= rules.maxLineLength);
  });
  return 0;
}
