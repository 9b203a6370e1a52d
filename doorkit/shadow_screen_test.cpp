#include "doorkit/shadow_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CellCase {
  const char* name;
  std::string bytes;
  bool avatar;
  int row;
  int column;
  char character;
  std::uint8_t attribute;
  int cursorRow;
  int cursorColumn;
};

TEST(ShadowScreenTest, SequencesLandInTheRightCell) {
  const CellCase cases[] = {
      {"plain text", "AB", false, 1, 2, 'B', 7, 1, 3},
      {"CR LF", "A\r\nB", false, 2, 1, 'B', 7, 2, 2},
      {"cursor position", "\x1b[5;10HX", false, 5, 10, 'X', 7, 5, 11},
      {"cursor position defaults", "\x1b[5;10H\x1b[HX", false, 1, 1, 'X', 7, 1, 2},
      {"HVP with empty row", "\x1b[;7fX", false, 1, 7, 'X', 7, 1, 8},
      {"clamped position", "\x1b[99;99HX", false, 25, 80, 'X', 7, 25, 80},
      {"up down forward back", "\x1b[10;10H\x1b[2A\x1b[3B\x1b[4C\x1b[1DX", false, 11, 13, 'X', 7,
       11, 14},
      {"moves stop at the edge", "\x1b[50A\x1b[50DX", false, 1, 1, 'X', 7, 1, 2},
      {"column and row absolute", "\x1b[12G\x1b[4dX", false, 4, 12, 'X', 7, 4, 13},
      {"bright red on blue", "\x1b[1;31;44mX", false, 1, 1, 'X', 0x1C, 1, 2},
      {"blink", "\x1b[5;32mX", false, 1, 1, 'X', 0x82, 1, 2},
      {"reset after colours", "\x1b[1;33;41m\x1b[0mX", false, 1, 1, 'X', 7, 1, 2},
      {"empty SGR resets", "\x1b[1;36m\x1b[mX", false, 1, 1, 'X', 7, 1, 2},
      {"normal intensity", "\x1b[1;35m\x1b[22mX", false, 1, 1, 'X', 5, 1, 2},
      {"bright foreground 90s", "\x1b[94mX", false, 1, 1, 'X', 9, 1, 2},
      {"reverse video", "\x1b[31;42;7mX", false, 1, 1, 'X', 0x42, 1, 2},
      {"save and restore", "\x1b[3;3H\x1b[s\x1b[9;9H\x1b[uX", false, 3, 3, 'X', 7, 3, 4},
      {"ESC 7 and ESC 8",
       "\x1b[4;4H\x1b"
       "7\x1b[9;9H\x1b"
       "8X",
       false, 4, 4, 'X', 7, 4, 5},
      {"erase screen homes", "\x1b[5;5HQ\x1b[2JX", false, 1, 1, 'X', 7, 1, 2},
      {"erase screen clears", "\x1b[5;5HQ\x1b[2J", false, 5, 5, ' ', 7, 1, 1},
      {"erase uses the colour", "\x1b[44m\x1b[2J", false, 9, 9, ' ', 0x17, 1, 1},
      {"erase to end of line", "ABCD\x1b[1;2H\x1b[K", false, 1, 3, ' ', 7, 1, 2},
      {"erase to start of line", "ABCD\x1b[1;2H\x1b[1K", false, 1, 2, ' ', 7, 1, 2},
      {"erase line keeps others", "ABCD\x1b[1;2H\x1b[1K", false, 1, 3, 'C', 7, 1, 2},
      {"tab", "A\tB", false, 1, 9, 'B', 7, 1, 10},
      {"backspace", "AB\bC", false, 1, 2, 'C', 7, 1, 3},
      {"glyph bytes", "\x10\x11\xdb", false, 1, 3, '\xdb', 7, 1, 4},
      {"private sequence ignored", "\x1b[?25lX", false, 1, 1, 'X', 7, 1, 2},
      {"unknown sequence ignored", "\x1b[5zX", false, 1, 1, 'X', 7, 1, 2},
      {"pending wrap at column 80", "\x1b[1;80HAB", false, 2, 1, 'B', 7, 2, 2},
      {"cursor move cancels wrap", "\x1b[1;80HA\x1b[1;5HB", false, 1, 5, 'B', 7, 1, 6},
      {"insert characters", "ABC\x1b[1;1H\x1b[2@", false, 1, 4, 'B', 7, 1, 1},
      {"delete characters", "ABCD\x1b[1;1H\x1b[2P", false, 1, 1, 'C', 7, 1, 1},
      {"avatar attribute", "\x16\x01\x1eX", true, 1, 1, 'X', 0x1E, 1, 2},
      {"avatar blink", "\x16\x01\x0e\x16\x02X", true, 1, 1, 'X', 0x8E, 1, 2},
      {"avatar cursor", "\x16\x08\x07\x09X", true, 7, 9, 'X', 7, 7, 10},
      {"avatar moves", "\x16\x08\x05\x05\x16\x03\x16\x06X", true, 4, 6, 'X', 7, 4, 7},
      {"avatar repeat", "\x19-\x05X", true, 1, 6, 'X', 7, 1, 7},
      {"avatar clear sets cyan", "\x0c", true, 3, 3, ' ', 3, 1, 1},
      {"avatar clear to end of line", "ABC\x16\x08\x01\x02\x16\x07", true, 1, 3, ' ', 7, 1, 2},
      {"avatar bytes are glyphs in ANSI", "\x19-\x05", false, 1, 2, '-', 7, 1, 4},
  };
  for (const CellCase& c : cases) {
    ShadowScreen screen;
    screen.SetAvatar(c.avatar);
    screen.Feed(c.bytes);
    EXPECT_EQ(screen.At(c.row, c.column).character, static_cast<std::uint8_t>(c.character))
        << c.name << "\n"
        << screen.Dump();
    EXPECT_EQ(screen.At(c.row, c.column).attribute, c.attribute) << c.name;
    EXPECT_EQ(screen.CursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.cursorColumn) << c.name;
  }
}

TEST(ShadowScreenTest, LineFeedOnTheLastRowScrollsUp) {
  ShadowScreen screen;
  for (int i = 1; i <= 26; ++i)
    screen.Feed("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(screen.Row(1), "line 3");
  EXPECT_EQ(screen.Row(24), "line 26");
  EXPECT_EQ(screen.Row(25), "");
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(ShadowScreenTest, WritingTheLastCellDoesNotScroll) {
  ShadowScreen screen;
  screen.Feed("top\x1b[25;80HZ");
  EXPECT_EQ(screen.Row(1), "top");
  EXPECT_EQ(screen.At(25, 80).character, 'Z');
}

TEST(ShadowScreenTest, ASequenceSplitOverFeedsIsObeyed) {
  ShadowScreen screen;
  screen.Feed("\x1b[");
  screen.Feed("1");
  screen.Feed("0;2");
  screen.Feed("0HX");
  EXPECT_EQ(screen.At(10, 20).character, 'X');
  screen.SetAvatar(true);
  screen.Feed("\x16");
  screen.Feed("\x08\x03");
  screen.Feed("\x04Y");
  EXPECT_EQ(screen.At(3, 4).character, 'Y');
}

TEST(ShadowScreenTest, HugeAndManyParametersAreHarmless) {
  ShadowScreen screen;
  std::string many = "\x1b[";
  for (int i = 0; i < 100; ++i)
    many += "1;";
  many += "99999999999999999999mX";
  screen.Feed(many);
  EXPECT_EQ(screen.At(1, 1).character, 'X');
  EXPECT_EQ(screen.At(1, 1).attribute, 0x0F);
}

}  // namespace
