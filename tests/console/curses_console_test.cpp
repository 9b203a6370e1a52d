#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

using testkit::Millis;

// The probe's picture, complete. ncurses writes it in several pieces, so "ready" alone can
// show before the rows below it have come.
bool PictureDrawn(const testkit::VtermScreen& screen) {
  return screen.RowText(1) == "\xC9\xCD\xBB\xB0\xB1\xB2\xDB" &&
         screen.RowText(10) == "    window top" && screen.RowText(11) == "ready" &&
         screen.RowText(25) == std::string(75, ' ') + "clipp" && !screen.CursorVisible();
}

// The probe with its picture drawn, or null (and a failure).
std::unique_ptr<testkit::ProgramRun> StartProbe() {
  testkit::ProgramOptions options;
  options.program = CURSES_CONSOLE_PROBE;
  options.env = {"LC_ALL=C.UTF-8", "TERM=xterm"};
  std::string error;
  auto run = testkit::ProgramRun::Start(options, &error);
  EXPECT_NE(run, nullptr) << error;
  if (run) {
    const testing::AssertionResult drawn = run->WaitUntil(PictureDrawn, "the whole picture");
    EXPECT_TRUE(drawn);
    if (!drawn)
      run.reset();
  }
  return run;
}

TEST(CursesConsoleTest, DrawsCp437GlyphsInPcColoursInsideTheWindow) {
  auto run = StartProbe();
  ASSERT_NE(run, nullptr);
  // The glyphs, the window's clipping and the hidden cursor are in PictureDrawn.
  const auto& screen = run->Screen();
  EXPECT_EQ(screen.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(screen.AttrAt(2, 1), 0x0F);
  EXPECT_EQ(screen.AttrAt(2, 10), 0xAF);
  EXPECT_EQ(screen.AttrAt(2, 20), 0x09);
  EXPECT_EQ(screen.AttrAt(3, 1), 0x07);
  EXPECT_FALSE(screen.Contains("below the window"));
  run->Key("q");
  EXPECT_TRUE(run->ExitsWith(0));
}

TEST(CursesConsoleTest, KeysArriveAsPcCodes) {
  auto run = StartProbe();
  ASSERT_NE(run, nullptr);
  struct Case {
    const char* bytes;
    const char* codes;
  };
  const Case cases[] = {
      {"A", " 65"},         {"\r", " 13"},       {"\x7f", " 8"},       {"\x08", " 8"},
      {"\x1b[3~", " 0 83"}, {"\x1b[A", " 0 72"}, {"\x1b[B", " 0 80"},  {"\x1b[D", " 0 75"},
      {"\x1b[C", " 0 77"},  {"\x1bOA", " 0 72"}, {"\xc3\xa9", " 130"}, {"S", " 83"},
  };
  std::string expected = "codes:";
  for (const Case& c : cases) {
    run->Key(c.bytes);
    expected += c.codes;
    ASSERT_TRUE(run->WaitForText(expected)) << "after " << c.codes;
  }
  // A lone Escape is a key of its own once the escape delay has passed.
  run->Key("\x1b");
  expected += " 27";
  ASSERT_TRUE(run->WaitForText(expected));
  run->Key("q");
  EXPECT_TRUE(run->ExitsWith(0));
}

TEST(CursesConsoleTest, HangUpEndsTheProgram) {
  auto run = StartProbe();
  ASSERT_NE(run, nullptr);
  run->HangUp();
  const testkit::ExitStatus status = run->WaitForExit();
  EXPECT_FALSE(status.timed_out);
}

}  // namespace
