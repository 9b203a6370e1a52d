/*
 * Checks the exact bytes AnsiFile writes and then what a terminal makes of them. Written runs a
 * few steps on a fresh file and returns its contents, which the table test compares with literal
 * codes. The last test feeds such bytes to a terminal emulator and reads back the colour of each
 * glyph.
 */
#include "door/bulletins/ansi_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/bulletins/bulletin_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_screen.h"

using testkit::ScratchDir;

namespace {

// The bytes a new AnsiFile holds after steps (without the closing code unless closed there).
std::string Written(const std::function<void(AnsiFile&)>& steps) {
  // A new directory for each call keeps the cases independent, and each file begins in colour 7.
  ScratchDir dir;
  const std::string path = dir.File("t.ans");
  {
    AnsiFile file(path.c_str(), RecordFile::kWriteMode);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(file.Open());
    steps(file);
  }  // destruction closes without the closing code
  // Read only after the inner block, when the file has been destroyed and its bytes are on disk.
  return ReadFileText(path);
}

}  // namespace

TEST(AnsiFile, WritesTheCodesOfEachOperation) {
  struct Case {
    const char* name;
    std::function<void(AnsiFile&)> steps;
    std::string bytes;
  };
  const Case cases[] = {
      {"clear screen alone, in the start colour", [](AnsiFile& f) { f.ClearScreen(); }, "\033[2J"},
      {"colour, then a run of blanks, then text",
       [](AnsiFile& f) {
         // From 7 to 14 bright comes on and the foreground goes from 37 to 33; the background
         // stays 40 and is left out.
         f.SetColour(14);
         f.PutChars(' ', 29);
         f.Printf("%s", "x");
       },
       "\033[1;33m\033[29Cx"},
      {"only the last of two colours is sent",
       [](AnsiFile& f) {
         f.SetColour(12);
         f.SetColour(14);
         f.WriteString("x");
       },
       "\033[1;33mx"},
      {"an empty line sends its pending colour",
       [](AnsiFile& f) {
         f.SetColour(10);
         f.WriteLine("");
       },
       "\033[1;32m\r\n"},
      {"a run of another character is that many bytes", [](AnsiFile& f) { f.PutChars('\xC4', 52); },
       std::string(52, '\xC4')},
      {"PutChar sends no pending colour",
       [](AnsiFile& f) {
         f.SetColour(14);
         f.PutChar('a');
         f.WriteString("b");
       },
       "a\033[1;33mb"},
      {"cursor: row, then column", [](AnsiFile& f) { f.GotoXY(5, 12); }, "\033[12;5H"},
      {"SetColours: foreground and background",
       [](AnsiFile& f) {
         // The background goes in the high half: 14 and 1 make 0x1E, sent as 1;33;44.
         f.SetColours(14, 1);
         f.WriteString("x");
       },
       "\033[1;33;44mx"},
      {"the examples' chain 7, 14, 12, 31",
       [](AnsiFile& f) {
         // Each step sends only its difference: 14 to 12 stays bright and changes 33 to 31, then
         // 31 (0x1F) changes the foreground to 37 and the background to 44.
         for (std::uint16_t colour : {14, 12, 31}) {
           f.SetColour(colour);
           f.WriteString("x");
         }
       },
       "\033[1;33mx\033[31mx\033[37;44mx"},
      {"grey blinking", [](AnsiFile& f) { f.EmitColour(135); }, "\033[5m"},
      // Bright off resets a terminal; the foreground 33 it keeps must be sent again.
      {"14 to 6 sends the foreground after the 0",
       [](AnsiFile& f) {
         f.EmitColour(14);
         f.EmitColour(6);
       },
       "\033[1;33m\033[0;33m"},
      {"back to the default colour is a 0 alone",
       [](AnsiFile& f) {
         // Colour 7 is foreground 37 on background 40, both defaults, so nothing follows the 0.
         f.EmitColour(15);
         f.EmitColour(7);
       },
       "\033[1m\033[0m"},
      {"blink off keeps bright, colours and background",
       [](AnsiFile& f) {
         f.EmitColour(0x9E);
         f.EmitColour(0x1E);
       },
       "\033[1;5;33;44m\033[0;1;33;44m"},
      {"the same colour sends nothing",
       [](AnsiFile& f) {
         // Nothing to send is still a success.
         EXPECT_TRUE(f.EmitColour(7));
         f.SetColour(7);
         f.WriteString("x");
       },
       "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.steps), c.bytes);
  }
}

TEST(AnsiFile, CloseSendsThePendingColourThenTheClosingCode) {
  ScratchDir dir;
  const std::string path = dir.File("t.ans");
  AnsiFile file(path.c_str(), RecordFile::kWriteMode);
  ASSERT_TRUE(file.Open());
  file.WriteString("a");
  file.SetColour(12);
  file.Close();
  // Colour 12 goes out although no text follows it, because Close writes its closing code through
  // WriteString.
  EXPECT_EQ(ReadFileText(path), "a\033[1;31m\033[0m\033[255D");
  EXPECT_TRUE(file.WroteWhole());
  EXPECT_FALSE(file.WriteString("b"));  // closed
}

// Every change between two of the 256 colours, shown by an independent terminal emulator: each
// glyph has the colour it was written in, so no sequence leaves the terminal in its own colours.
TEST(AnsiFile, EveryColourChangeShowsTheNewColour) {
  for (int from = 0; from < 256; ++from) {
    const std::string bytes = Written([from](AnsiFile& f) {
      // Going back to the first colour in each round tests the change in both directions.
      for (int to = 0; to < 256; ++to) {
        f.SetColour(static_cast<std::uint16_t>(from));
        f.WriteString("f");
        f.SetColour(static_cast<std::uint16_t>(to));
        f.WriteString("t");
      }
    });
    // The emulator's own default must read as attribute 7: when from is 7, the first glyph has no
    // code before it.
    testkit::VtermScreen screen(testkit::FeedMode::kCp437);
    screen.Feed(bytes);
    for (int to = 0; to < 256; ++to) {
      const int cell = 2 * to;
      // The 512 glyphs have no line ends and wrap at 80 columns. For to = 45 the pair starts at
      // cell 90, which is row 2, column 11. Cells of a pair start even, so column + 1 never passes
      // 80.
      const int row = cell / 80 + 1, column = cell % 80 + 1;
      ASSERT_EQ(screen.AttrAt(row, column), from) << "before the change to " << to;
      ASSERT_EQ(screen.AttrAt(row, column + 1), to) << "changed from " << from;
    }
  }
}
