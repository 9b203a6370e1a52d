#include "console/window/curses_style.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>

TEST(CursesStyleTest, PcColoursUseTheirCursesNumbers) {
  EXPECT_EQ(PcToCursesColour(1), COLOR_BLUE);
  EXPECT_EQ(PcToCursesColour(2), COLOR_GREEN);
  EXPECT_EQ(PcToCursesColour(3), COLOR_CYAN);
  EXPECT_EQ(PcToCursesColour(4), COLOR_RED);
  EXPECT_EQ(PcToCursesColour(5), COLOR_MAGENTA);
  EXPECT_EQ(PcToCursesColour(6), COLOR_YELLOW);
  EXPECT_EQ(PcToCursesColour(7), COLOR_WHITE);
  EXPECT_EQ(PcToCursesColour(0), COLOR_BLACK);
}

TEST(CursesStyleTest, EightColoursShowBrightAsBold) {
  const CursesStyle grey = StyleForAttr(0x07, ColourDepth::kEight);
  EXPECT_EQ(grey.pair, 0);
  EXPECT_FALSE(grey.bold);
  // 175: blinking bright white on green.
  const CursesStyle deleted = StyleForAttr(175, ColourDepth::kEight);
  EXPECT_TRUE(deleted.bold);
  EXPECT_TRUE(deleted.blink);
  EXPECT_EQ(deleted.foreground, COLOR_WHITE);
  EXPECT_EQ(deleted.background, COLOR_GREEN);
  // 31: bright white on blue.
  const CursesStyle field = StyleForAttr(31, ColourDepth::kEight);
  EXPECT_TRUE(field.bold);
  EXPECT_FALSE(field.blink);
  EXPECT_EQ(field.background, COLOR_BLUE);
}

TEST(CursesStyleTest, SixteenColoursShowBrightAsColour) {
  const CursesStyle light_blue = StyleForAttr(9, ColourDepth::kSixteen);
  EXPECT_EQ(light_blue.foreground, COLOR_BLUE + 8);
  EXPECT_FALSE(light_blue.bold);
  EXPECT_EQ(StyleForAttr(0x07, ColourDepth::kSixteen).pair, 0);
}

TEST(CursesStyleTest, EveryColourCombinationHasItsOwnPair) {
  for (ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    std::set<short> pairs;
    const int foregrounds = depth == ColourDepth::kEight ? 8 : 16;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        const short pair = StyleForAttr(static_cast<std::uint8_t>(fg | bg << 4), depth).pair;
        EXPECT_LT(pair, foregrounds * 8);
        pairs.insert(pair);
      }
    }
    EXPECT_EQ(pairs.size(), static_cast<std::size_t>(foregrounds * 8));
  }
}

TEST(CursesStyleTest, WithoutColoursBackgroundIsReverse) {
  const CursesStyle style = StyleForAttr(0x1F, ColourDepth::kNone);
  EXPECT_TRUE(style.reverse);
  EXPECT_TRUE(style.bold);
  EXPECT_EQ(style.pair, 0);
}
