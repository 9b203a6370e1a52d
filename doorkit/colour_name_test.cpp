#include "doorkit/colour_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ColourCase {
  std::string text;
  int expected;
};

const ColourCase kColourCases[] = {
    {"BRIGHT WHITE ON BLUE", 31},
    {"YELLOW", 6},
    {"BRIGHT CYAN", 11},
    {"FLASHING RED", 132},
    {"", 7},
    {"   \t ", 7},
    {"purple haze", 7},
    {"bright white on blue", 31},
    {"Bright\tWhite\t on  Blue ", 31},
    {"BROWN", 6},
    {"GREY ON BLACK", 7},
    {"BLACK", 0},
    {"MAGENTA ON GREEN", 0x25},
    {"BLUE ON GREEN ON RED", 0x41},  // the last background wins
    {"ON BLUE", 1},                  // the first colour word is the foreground
    {"RED BRIGHT", 12},              // BRIGHT may follow the colour
    {"FLASHING BRIGHT YELLOW ON CYAN", 0x80 | 0x30 | 0x08 | 6},
    {"REDDISH", 7},
    // Words are cut to 39 characters, not split: the tail of a long word is no colour word.
    {std::string(39, 'X') + "RED", 7},
    {std::string(39, 'X') + " RED", 4},
};

TEST(ColourNameTest, ReadsColourWords) {
  for (const ColourCase& c : kColourCases) {
    EXPECT_EQ(KitColourFromName(c.text.c_str()), c.expected) << '"' << c.text << '"';
  }
}

TEST(ColourNameTest, NullTextIsLightGrey) {
  EXPECT_EQ(KitColourFromName(nullptr), 7);
}

}  // namespace
