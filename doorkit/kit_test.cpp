// The kit's operations, run in-process on a memory connection.
#include "doorkit/kit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "doorkit/kit_testing.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class KitTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Dir = m_Scratch.Path();
    m_Old = fs::current_path();
    fs::current_path(m_Dir);
  }
  void TearDown() override {
    KitTestStop();
    fs::current_path(m_Old);
  }
  void Start(bool avatar = false, bool realTime = false) {
    KitTestOptions options;
    options.caller.UserName = "Ann Example";
    options.caller.Ansi = true;
    options.caller.Avatar = avatar;
    options.realSleep = realTime;
    ASSERT_TRUE(KitTestStart(options));
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_Dir / name, std::ios::binary) << bytes;
  }

  testkit::ScratchDir m_Scratch;
  fs::path m_Dir;
  fs::path m_Old;
};

TEST_F(KitTest, OutputReachesTheScreenAndTheWire) {
  Start();
  KitTestRun([] {
    KitSetColour(14, 1);
    KitSetCursor(3, 5);
    KitPutString("Hi");
    KitSetCursor(0, 9);  // below 1: no move
    KitRepeatChar('-', 3);
    KitPrintf(" %d%%", 50);
  });
  EXPECT_EQ(KitTestTakeOutput(), "\x1b[1;33;44m\x1b[3;5HHi--- 50%");
  const ShadowScreen& screen = KitTestScreen();
  EXPECT_EQ(screen.Row(3), "    Hi--- 50%");
  EXPECT_EQ(screen.At(3, 5).attribute, 0x1E);
}

// Text for the sysop alone reaches the local view of a remote call as it is written, not at the
// next wait, by which time the caller's next screen may have been drawn over it; the caller
// gets none of it.
TEST_F(KitTest, SysopsTextReachesTheLocalViewAtOnce) {
  int view[2];
  ASSERT_EQ(pipe(view), 0);
  ASSERT_EQ(fcntl(view[0], F_SETFL, O_NONBLOCK), 0);  // nothing there must not hang the test
  KitTestOptions options;
  options.caller.Ansi = true;
  options.localViewFd = view[1];
  ASSERT_TRUE(KitTestStart(options));
  std::string seen;
  const auto take = [&] {
    char buffer[65536];
    const ssize_t n = read(view[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  };
  KitTestRun([&] {
    KitPutEmulated("Checking Netmail for InterBBS messages\r\n\n", false);
    seen += take();
    KitPutEmulated("Processing InterBBS message (BBS   1 -> BBS   2)\r", false);
    seen += take();
    KitClearScreen();
  });
  EXPECT_NE(seen.find("Checking Netmail for InterBBS messages"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Processing"), std::string::npos)
      << seen;  // blanks already shown are skipped
  EXPECT_EQ(KitTestTakeOutput().find("Netmail"), std::string::npos);
  KitTestStop();
  close(view[0]);
  close(view[1]);
}

TEST_F(KitTest, SameAttributeIsNotSentTwice) {
  Start();
  KitTestRun([] {
    KitSetAttribute(12);
    KitSetAttribute(12);
    KitPutChar('x');
    KitSetAttribute(4);
  });
  EXPECT_EQ(KitTestTakeOutput(), "\x1b[1;31mx\x1b[0;31m");
}

TEST_F(KitTest, AvatarCallersGetAvatarCodes) {
  Start(true);
  KitTestRun([] {
    KitSetAttribute(0x1E);
    KitSetCursor(2, 3);
    KitRepeatChar('=', 10);
    KitClearToEndOfLine();
  });
  EXPECT_EQ(KitTestTakeOutput(), "\x16\x01\x1e\x16\x08\x02\x03\x19=\x0a\x16\x07");
  EXPECT_EQ(KitTestScreen().Row(2), "  ==========");
}

TEST_F(KitTest, PrintfStopsAt512Bytes) {
  Start();
  std::string longText(2000, 'x');
  KitTestRun([&] { KitPrintf("%s", longText.c_str()); });
  EXPECT_EQ(KitTestTakeOutput().size(), 512u);
}

// What the door sends between two waits (one step of an animation, one screen) goes out in one
// write: a BBS that forwards output in time slices shows a step torn at any split.
TEST_F(KitTest, OutputBetweenTwoWaitsGoesOutInOneWrite) {
  Start();
  KitTestRun([] {
    for (int step = 0; step < 3; ++step) {
      for (int i = 0; i < 400; ++i) {
        KitSetAttribute(static_cast<std::uint8_t>(1 + i % 15));
        KitPutString("Press ");
      }
      KitPutString("\r");
      KitGetKey(false);
    }
  });
  EXPECT_EQ(KitTestWriteCount(), 3);
  EXPECT_GT(KitTestTakeOutput().size(), 3u * 4096);
}

TEST_F(KitTest, SaveAndRestoreGiveTheSameScreen) {
  Start();
  std::vector<std::uint8_t> saved(kScreenSaveSize);
  ShadowScreen before;
  KitTestRun([&] {
    KitSetAttribute(0x1F);
    KitClearScreen();
    KitSetCursor(10, 10);
    KitSetAttribute(0x8C);
    KitPutString("blinking red");
    KitSetCursor(25, 75);
    KitSetAttribute(0x2E);
    KitPutString("corner");
    KitSetCursor(12, 40);
    KitSetAttribute(0x0A);
    KitSaveScreen(saved.data());
    before = KitTestScreen();
    KitSetAttribute(7);
    KitClearScreen();
    KitPutString("something else");
    KitRestoreScreen(saved.data());
  });
  const ShadowScreen& after = KitTestScreen();
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(after.At(row, column), before.At(row, column)) << row << "," << column;
  EXPECT_EQ(after.CursorRow(), 12);
  EXPECT_EQ(after.CursorColumn(), 40);
  EXPECT_EQ(after.Attribute(), 0x0A);
  EXPECT_EQ(saved[0], 12);
  EXPECT_EQ(saved[1], 40);
  EXPECT_EQ(saved[2], 0x0A);
  EXPECT_EQ(saved[4 + 2 * (9 * 80 + 9)], 'b');
  EXPECT_EQ(saved[4 + 2 * (9 * 80 + 9) + 1], 0x8C);
}

TEST_F(KitTest, GetTextAndPutText) {
  Start();
  std::vector<std::uint8_t> cells(2 * 3 * 2);
  KitTestRun([&] {
    KitSetCursor(2, 2);
    KitPutString("abc");
    KitSetCursor(3, 2);
    KitPutString("def");
    ASSERT_TRUE(KitGetText(2, 2, 4, 3, cells.data()));
    ASSERT_TRUE(KitPutText(10, 20, 12, 21, cells.data()));
    EXPECT_FALSE(KitGetText(0, 1, 5, 5, cells.data()));
    EXPECT_FALSE(KitPutText(79, 1, 81, 1, cells.data()));
  });
  EXPECT_EQ(cells[0], 'a');
  EXPECT_EQ(cells[6], 'd');
  EXPECT_EQ(KitTestScreen().Row(20).substr(9), "abc");
  EXPECT_EQ(KitTestScreen().Row(21).substr(9), "def");
  EXPECT_EQ(KitTestScreen().CursorRow(), 3);  // the cursor stays where it was
  EXPECT_EQ(KitTestScreen().CursorColumn(), 5);
}

TEST_F(KitTest, GetAnswerWaitsForOneOfTheKeysInAnyCase) {
  Start();
  KitTestType("xqY");
  char answer = 0;
  KitTestRun([&] { answer = KitGetAnswer("yn"); });
  EXPECT_EQ(answer, 'y');
  KitTestType("N");
  KitTestRun([&] { answer = KitGetAnswer("\rnY"); });
  EXPECT_EQ(answer, 'n');
}

TEST_F(KitTest, GetKeyWithoutWaitingAndClearInput) {
  Start();
  int first = -1, second = -1, third = -1;
  KitTestType("ab");
  KitTestRun([&] {
    first = KitGetKey(false);
    KitClearInput();
    second = KitGetKey(false);
    KitTestType("\r\n");
    third = KitGetKey(true);
  });
  EXPECT_EQ(first, 'a');
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, '\r');
}

// A prompt followed by KitClearInput: keys typed before the prompt went out are dropped, an
// answer to the prompt is kept however fast it comes.
TEST_F(KitTest, ClearInputKeepsAnAnswerToTheOutputHeldBack) {
  Start();
  int key = -1;
  KitTestType("x");
  KitTestRun([&] {
    KitPutString("Choose your option ");
    KitTestAnswer("n");
    KitClearInput();
    key = KitGetKey(false);
  });
  EXPECT_EQ(key, 'n');
}

TEST_F(KitTest, ExitRunsTheHookOnceAndGivesTheStatus) {
  int hookRuns = 0;
  Kit().BeforeExitHook = [&] {
    ++hookRuns;
    KitExit(7);  // an end inside the hook does not run it again
  };
  Start();
  EXPECT_EQ(KitTestRun([] { KitExit(10); }), 10);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(KitTestLogLines().back().substr(12), "Call ended, status 10");
}

// The last resort after an exception ends like every other end; a failure in the hook on the
// way out ends at once with the same status.
TEST_F(KitTest, EndAfterAFailureLogsItAndEndsThroughTheHook) {
  int hookRuns = 0;
  Kit().BeforeExitHook = [&] { ++hookRuns; };
  Start();
  EXPECT_EQ(KitTestRun([] { KitExitAfterFailure("Error: Unexpected failure (test)", 70); }), 70);
  EXPECT_EQ(hookRuns, 1);
  std::vector<std::string> lines = KitTestLogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].substr(12), "Error: Unexpected failure (test)");
  EXPECT_EQ(lines.back().substr(12), "Call ended, status 70");

  KitTestStop();
  Kit().BeforeExitHook = [&] {
    ++hookRuns;
    KitExitAfterFailure("Error: Unexpected failure while ending", 70);
  };
  Start();
  EXPECT_EQ(KitTestRun([] { KitExitAfterFailure("Error: Unexpected failure (test)", 70); }), 70);
  EXPECT_EQ(hookRuns, 2);
  lines = KitTestLogLines();
  EXPECT_EQ(lines.back().substr(12), "Error: Unexpected failure (test)");
}

TEST_F(KitTest, KeysRunningOutIsCarrierLoss) {
  int hookRuns = 0;
  Kit().BeforeExitHook = [&] { ++hookRuns; };
  Start();
  KitTestType("a");
  EXPECT_EQ(KitTestRun([] {
              for (;;)
                KitGetKey(true);
            }),
            2);
  EXPECT_EQ(hookRuns, 1);
}

TEST_F(KitTest, TimeLimitEndsTheCallWithStatus3) {
  int hookRuns = 0;
  Kit().BeforeExitHook = [&] { ++hookRuns; };
  Start();
  KitTestSetTimeLeftMs(0);
  EXPECT_EQ(KitTestRun([] { KitPutString("more"); }), 3);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_NE(KitTestScreen().Dump().find("time limit"), std::string::npos);
}

// The test's clock moves only while the kit waits, by the time waited.
TEST_F(KitTest, SleepingPassesTheTimeLimitWithoutRealTime) {
  Start();
  KitTestSetTimeLeftMs(1000);
  EXPECT_EQ(KitTestRun([] { KitSleep(999); }), -1);
  EXPECT_EQ(KitTestRun([] { KitSleep(1); }), 3);
}

TEST_F(KitTest, InactivityEndsTheCallWithStatus4) {
  Kit().InactivityTimeout = 5;
  Start();
  KitTestType("a");
  KitTestPassTime(4000);
  EXPECT_EQ(KitTestRun([] { KitGetKey(true); }), -1);  // a key: the quiet time starts again
  KitTestPassTime(4999);
  EXPECT_EQ(KitTestRun([] { KitGetKey(false); }), -1);
  KitTestPassTime(1);
  EXPECT_EQ(KitTestRun([] { KitGetKey(true); }), 4);
  EXPECT_EQ(KitTestLogLines().at(KitTestLogLines().size() - 2).substr(12), "Inactivity time-out");
  EXPECT_NE(KitTestScreen().Dump().find("No key was pressed"), std::string::npos);
}

// Switched off for longer than its length with no kit operation meanwhile (a slow netmail
// scan), then back on: the quiet time starts again, it does not end the call at once.
TEST_F(KitTest, InactivitySwitchedOffForLongAndBackOnCountsFromThen) {
  Kit().InactivityTimeout = 5;
  Start();
  KitTestPassTime(4000);
  EXPECT_EQ(KitTestRun([] { KitSetInactivityTimeout(0); }), -1);
  KitTestPassTime(60000);
  EXPECT_EQ(KitTestRun([] {
              KitSetInactivityTimeout(5);
              KitGetKey(false);
            }),
            -1);
  KitTestPassTime(4999);
  EXPECT_EQ(KitTestRun([] { KitGetKey(false); }), -1);
  KitTestPassTime(1);
  EXPECT_EQ(KitTestRun([] { KitGetKey(false); }), 4);
}

TEST_F(KitTest, TimeLeftIsKeptUpToDate) {
  Start();
  KitTestSetTimeLeftMs(90 * 1000);
  KitTestRun([] { KitGetKey(false); });
  EXPECT_EQ(Kit().Caller.TimeLeft, 2);  // whole minutes, rounded up
}

TEST_F(KitTest, ChildPrograms) {
  Start();
  int status = 0, missing = 0;
  bool shell = false, badShell = true;
  KitTestRun([&] {
    status = KitRunProgram("sh", {"sh", "-c", "exit 7"});
    missing = KitRunProgram("/no/such/program", {});
    shell = KitSpawnShell("true");
    badShell = KitSpawnShell(nullptr);
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(missing, -1);
  EXPECT_TRUE(shell);
  EXPECT_FALSE(badShell);
}

TEST_F(KitTest, FrozenTimeIsGivenBackAfterAChild) {
  Start(false, true);
  Kit().FreezeTimeOnSpawn = true;
  KitTestSetTimeLeftMs(150);
  int result = KitTestRun([] {
    KitRunProgram("sleep", {"sleep", "0.3"});
    KitPutString("still here");
  });
  EXPECT_EQ(result, -1);  // no end: the child's time did not count
}

// The run's first line comes after one dated separator line; every line after it carries the
// time of day.
TEST_F(KitTest, LogLinesCarryTheTime) {
  Kit().LogEnabled = true;
  Kit().LogFileName = "Door.Log";
  Kit().ProgramName = "EXAMPLE";
  Kit().ProgramVersion = "1.0";
  Start();
  KitLog("User entered a oneliner");
  LogPrintf("%s returned %i", "sz", 0);
  std::ifstream in(m_Dir / "Door.Log", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(text.substr(start, end - start));
  ASSERT_EQ(lines.size(), 3u);
  const std::string separator = lines[0];
  ASSERT_EQ(separator.size(), 45u) << separator;
  EXPECT_EQ(separator.substr(0, 4), "--- ");
  EXPECT_EQ(separator[8], '-');
  EXPECT_EQ(separator[11], '-');
  EXPECT_EQ(separator.substr(14), "  EXAMPLE 1.0  node 1  call ---");
  lines.erase(lines.begin());
  for (const std::string& line : lines) {
    ASSERT_GE(line.size(), 12u);
    EXPECT_EQ(line.substr(0, 2), "> ");
    EXPECT_TRUE(line[2] == ' ' || (line[2] >= '0' && line[2] <= '2')) << line;
    EXPECT_EQ(line[4], ':');
    EXPECT_EQ(line[7], ':');
    EXPECT_EQ(line.substr(10, 2), "  ");
  }
  EXPECT_EQ(lines[0].substr(12), "User entered a oneliner");
  EXPECT_EQ(lines[1].substr(12), "sz returned 0");
}

TEST_F(KitTest, DisplayFileTriesTheExtensionsAndStopsAtEndOfFile) {
  Write("QUILMAIN.ANS", "\x1b[2J\x1b[1;32mMain screen\r\nline two\x1aSAUCE00 junk");
  Write("quilmain.asc", "plain");
  Write("Help.Asc", "help\nsecond");
  Start();
  bool main = false, help = false, missing = true, dotted = false;
  KitTestRun([&] {
    main = KitDisplayFile("QuilMain");
    help = KitDisplayFile("Help");
    missing = KitDisplayFile("Nothing");
    dotted = KitDisplayFile("quilmain.asc");
  });
  EXPECT_TRUE(main);
  EXPECT_TRUE(help);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(dotted);
  std::string sent = KitTestTakeOutput();
  EXPECT_EQ(sent.find("SAUCE"), std::string::npos);
  EXPECT_NE(sent.find("help\r\nsecond"), std::string::npos);  // bare LF sent as CR LF
  EXPECT_EQ(KitTestScreen().Row(1), "Main screen");
  EXPECT_EQ(KitTestScreen().At(1, 1).attribute, 0x0A);
}

TEST_F(KitTest, AvatarCallersGetTheAvatarFile) {
  Write("Menu.Avt", std::string("\x16\x01\x1a"
                                "avatar",
                                9));
  Write("Menu.Ans", "ansi");
  Start(true);
  KitTestRun([] { KitDisplayFile("Menu"); });
  EXPECT_EQ(KitTestScreen().Row(1), "avatar");  // 0x1A as a colour is no end of file
  EXPECT_EQ(KitTestScreen().At(1, 1).attribute, 0x1A);
}

TEST_F(KitTest, DisplayFileOfRandomBytesIsHarmless) {
  std::mt19937 random(99);
  std::string bytes;
  for (int i = 0; i < 20000; ++i)
    bytes.push_back(static_cast<char>(random() % 256));
  Write("Noise.Ans", bytes);
  Start(true);
  bool shown = false;
  KitTestRun([&] { shown = KitDisplayFile("Noise.Ans"); });
  EXPECT_TRUE(shown);
  EXPECT_EQ(KitTestTakeOutput().find('\xff'), std::string::npos);
}

TEST_F(KitTest, ConfigurationLinesReachTheHookAfterTheKitsKeywords) {
  Write("Quillbrd.Cfg",
        "; comment\r\nChatSysopColour bright white on blue\r\n  TitleStyle  gothic  \r\n"
        "InactivityTimeout 42\r\n");
  std::vector<std::string> seen;
  Kit().ConfigFileEnabled = true;
  Kit().ConfigFileName = "/no/such/dir/Quillbrd.Cfg";  // found again without the directory
  Kit().ConfigKeywordHook = [&](const char* keyword, const char* value) {
    seen.push_back(std::string(keyword) + "=" + value);
  };
  KitTestOptions options;
  options.readConfig = true;
  ASSERT_TRUE(KitTestStart(options));
  EXPECT_EQ(seen, (std::vector<std::string>{"CHATSYSOPCOLOUR=bright white on blue",
                                            "TITLESTYLE=gothic", "INACTIVITYTIMEOUT=42"}));
  EXPECT_EQ(Kit().ChatSysopColour, 31);
  EXPECT_EQ(Kit().InactivityTimeout, 42);
}

TEST_F(KitTest, MissingConfigurationFileIsReported) {
  Kit().ConfigFileEnabled = true;
  Kit().ConfigFileName = "Quillbrd.Cfg";
  KitTestOptions options;
  options.readConfig = true;
  EXPECT_FALSE(KitTestStart(options));
}

}  // namespace
