#include "tests/support/vterm_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace testkit {
namespace {

TEST(VtermScreenTest, AnsiColoursBecomePcAttributes) {
  struct Case {
    const char* sgr;
    std::uint8_t attr;
  };
  // ANSI order black, red, green, yellow, blue, magenta, cyan, white; PC order differs.
  const Case cases[] = {
      {"0", 0x07},       {"30", 0x00},    {"31", 0x04},   {"32", 0x02},     {"33", 0x06},
      {"34", 0x01},      {"35", 0x05},    {"36", 0x03},   {"37", 0x07},     {"1;30", 0x08},
      {"1;31", 0x0C},    {"1;33", 0x0E},  {"1;34", 0x09}, {"1;37", 0x0F},   {"1", 0x0F},
      {"40", 0x07},      {"41", 0x47},    {"42", 0x27},   {"43", 0x67},     {"44", 0x17},
      {"45", 0x57},      {"46", 0x37},    {"47", 0x77},   {"5", 0x87},      {"1;5;33;44", 0x9E},
      {"0;36;41", 0x43}, {"94", 0x09},    {"7", 0x70},    {"1;31;7", 0x48}, {"31;1;0", 0x07},
      {"32;39", 0x07},   {"43;49", 0x07},
  };
  for (const Case& c : cases) {
    VtermScreen screen(FeedMode::kCp437);
    screen.Feed(std::string("\x1b[") + c.sgr + "mX");
    EXPECT_EQ(screen.AttrAt(1, 1), c.attr) << "SGR " << c.sgr;
    EXPECT_EQ(screen.CharAt(1, 1), 'X') << "SGR " << c.sgr;
  }
}

TEST(VtermScreenTest, UntouchedCellsAreGreyBlanks) {
  VtermScreen screen;
  EXPECT_EQ(screen.CharAt(25, 80), ' ');
  EXPECT_EQ(screen.AttrAt(25, 80), kDefaultAttr);
  EXPECT_EQ(screen.RowText(1), "");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST(VtermScreenTest, Cp437FeedShowsEveryByteAsItsGlyph) {
  VtermScreen screen(FeedMode::kCp437);
  // 0x9B is a glyph here, not the one-byte CSI; 0x01 a face, not a control.
  screen.Feed("\xC9\xCD\xBB\x9B\x01\x0E\xDB\x7F");
  EXPECT_EQ(screen.RowText(1), "\xC9\xCD\xBB\x9B\x01\x0E\xDB\x7F");
  EXPECT_EQ(screen.CursorCol(), 9);
  screen.Feed("\r\nnext");
  EXPECT_EQ(screen.RowText(2), "next");
  EXPECT_EQ(screen.RowUtf8(1), "╔═╗¢☺♫█⌂");
}

TEST(VtermScreenTest, Cp437FormFeedClearsTheScreen) {
  VtermScreen screen(FeedMode::kCp437);
  screen.Feed("\x1b[5;10Hold text\x0cnew");
  EXPECT_FALSE(screen.Contains("old text"));
  EXPECT_EQ(screen.RowText(1), "new");
}

TEST(VtermScreenTest, Utf8FeedMapsGlyphsBackToCp437) {
  VtermScreen screen(FeedMode::kUtf8);
  screen.Feed("\x1b[3;5H─│é☺");
  EXPECT_EQ(screen.RowText(3, 5, 4), "\xC4\xB3\x82\x01");
  EXPECT_EQ(screen.FindRow("\xC4\xB3"), 3);
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorCol(), 9);
}

TEST(VtermScreenTest, SequencesSplitOverFeedsStillWork) {
  VtermScreen screen(FeedMode::kCp437);
  screen.Feed("\x1b[1;");
  screen.Feed("31mA\x1b");
  screen.Feed("[10;2");
  screen.Feed("0HB");
  EXPECT_EQ(screen.AttrAt(1, 1), 0x0C);
  EXPECT_EQ(screen.CharAt(10, 20), 'B');
  EXPECT_EQ(screen.AttrAt(10, 20), 0x0C);
}

TEST(VtermScreenTest, CursorVisibilityAndPositionReports) {
  VtermScreen screen;
  screen.Feed("\x1b[?25l");
  EXPECT_FALSE(screen.CursorVisible());
  screen.Feed("\x1b[?25h\x1b[12;34H\x1b[6n");
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.TakeReplies(), "\x1b[12;34R");
  EXPECT_EQ(screen.TakeReplies(), "");
}

TEST(VtermScreenTest, DumpNumbersRowsForMessages) {
  VtermScreen screen;
  screen.Feed("\x1b[2;1Hhello");
  const std::string dump = screen.Dump();
  EXPECT_NE(dump.find(" 2|hello\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("cursor at row 2, column 6"), std::string::npos) << dump;
}

}  // namespace
}  // namespace testkit
