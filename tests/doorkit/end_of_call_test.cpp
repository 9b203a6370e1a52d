// What a remote caller's terminal is left with when the door ends: the BBS's next text must not
// come out in the door's last colour or land inside the door's screen.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_screen.h"

namespace {

using testkit::Channel;
using testkit::FeedMode;
using testkit::ProgramOptions;
using testkit::ProgramRun;
using testkit::ScratchDir;
using testkit::VtermScreen;

TEST(EndOfCallTest, TheBbsWritesOnAFreshLineInPlainColours) {
  const struct {
    const char* name;
    Channel channel;
  } cases[] = {{"pty", Channel::kPty}, {"socket", Channel::kSocket}};
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(dir.WriteFile("Example.Cfg", ""));
    ASSERT_TRUE(dir.WriteFile("DOOR32.SYS",
                              "0\r\n0\r\n38400\r\nBBS\r\n1\r\nAnn Example\r\nAnnie\r\n110\r\n45\r\n"
                              "1\r\n1\r\n"));
    ProgramOptions options;
    options.program = testkit::BuiltProgram("doorkit-example");
    options.channel = c.channel;
    options.feed = FeedMode::kCp437;
    options.working_dir = dir.Path().string();
    if (c.channel == Channel::kSocket)
      options.args = {"/SOCKET", "3"};
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    ASSERT_NE(run, nullptr) << error;
    ASSERT_TRUE(run->WaitForText("Your choice:")) << c.name;
    run->Type("q");
    ASSERT_TRUE(run->ExitsWith(10)) << c.name;

    // The caller's terminal as the BBS goes on writing to it.
    VtermScreen screen(FeedMode::kCp437);
    screen.Feed(run->Output());
    int goodbyeRow = screen.FindRow("Goodbye!");
    ASSERT_GT(goodbyeRow, 0) << c.name << "\n" << screen.Dump();
    screen.Feed("Main menu");
    int menuRow = screen.FindRow("Main menu");
    EXPECT_GT(menuRow, goodbyeRow) << c.name << "\n" << screen.Dump();
    EXPECT_EQ(screen.RowText(menuRow), "Main menu") << c.name;
    int menuColumn = static_cast<int>(screen.RowText(menuRow).find("Main menu")) + 1;
    EXPECT_EQ(screen.AttrAt(menuRow, menuColumn), testkit::kDefaultAttr) << c.name;
    EXPECT_TRUE(screen.Contains("Enter pressed 0 times")) << c.name;  // the door's screen stays
  }
}

}  // namespace
