#include "doorkit/colour_name.h"

#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxWordLength = 39;

struct ColourWord {
  std::string_view word;
  int colour;
};

constexpr ColourWord kColourWords[] = {
    {"BLACK", 0},   {"BLUE", 1},   {"GREEN", 2}, {"CYAN", 3},  {"RED", 4},
    {"MAGENTA", 5}, {"YELLOW", 6}, {"WHITE", 7}, {"BROWN", 6}, {"GREY", 7},
};

int ColourOfWord(std::string_view word) {
  for (const ColourWord& entry : kColourWords) {
    if (entry.word == word)
      return entry.colour;
  }
  return -1;
}

}  // namespace

std::uint8_t KitColourFromName(const char* text) {
  int attribute = 7;
  bool foregroundSet = false;
  std::string_view rest = text ? std::string_view(text) : std::string_view();
  while (!rest.empty()) {
    std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos)
      break;
    rest = rest.substr(start);
    std::size_t end = rest.find_first_of(" \t");
    std::string word(rest.substr(0, std::min(end, kMaxWordLength)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    for (char& c : word) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    }

    if (word == "BRIGHT") {
      attribute |= 0x08;
    } else if (word == "FLASHING") {
      attribute |= 0x80;
    } else if (int colour = ColourOfWord(word); colour >= 0) {
      if (!foregroundSet) {
        attribute = (attribute & ~0x07) | colour;
        foregroundSet = true;
      } else {
        attribute = (attribute & ~0x70) | (colour << 4);
      }
    }
  }
  return static_cast<std::uint8_t>(attribute);
}
