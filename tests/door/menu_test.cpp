// The menu: its key text for each right and threshold, keys the caller may not use, leaving,
// and the help page.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

using testkit::MakeAttr;
namespace keys = testkit::keys;

constexpr const char* kProtocol =
    "PROTOCOL1DESCRIPTION Zmodem\r\nPROTOCOL1COMMANDLINE sz *F\r\nPROTOCOL1KEY Z\r\n";

TEST(Menu, KeyTextFollowsRightsAndThresholds) {
  struct Case {
    const char* name;
    int security;
    std::uint8_t rights;
    std::string config;
    const char* keys;
  };
  const Case cases[] = {
      {"new user, no protocol", 100, 0x39, "", "[y/n/w/b/t/v/?]"},
      {"with a protocol", 100, 0x39, kProtocol, "[y/n/w/b/t/v/d/p/?]"},
      {"no download right", 100, 0x29, kProtocol, "[y/n/w/b/t/v/?]"},
      {"no write right", 100, 0x38, "", "[w/b/t/v/?]"},
      {"no view right", 100, 0x31, kProtocol, "[y/n/w/b/t/d/p/?]"},
      {"download threshold", 100, 0x39, std::string(kProtocol) + "DOWNLOADBULLETINSECURITY 101\r\n",
       "[y/n/w/b/t/v/?]"},
      {"view thresholds", 100, 0x39,
       "VIEWWRITERSECURITY 101\r\nVIEWBBSSECURITY 100\r\nVIEWDATETIMESECURITY 500\r\n",
       "[y/n/b/v/?]"},
      {"bulletins off", 100, 0x39,
       "TOPWRITERSASCIIBULLETIN off\r\nTOPWRITERSANSIBULLETIN off\r\nTOPWRITERSAVATARBULLETIN "
       "off\r\nNONWRITERSASCIIBULLETIN off\r\nNONWRITERSANSIBULLETIN off\r\n"
       "NONWRITERSAVATARBULLETIN off\r\n",
       "[y/n/w/b/t/?]"},
      {"edit rights below the sysop level", 60000, kAllRights, "", "[y/n/w/b/t/v/?]"},
      {"sysop", 65535, kAllRights, "", "[y/n/w/b/t/v/r/e/?]"},
      {"sysop level lowered", 60000, 0x3B, "SYSOPSECURITY 60000\r\n", "[y/n/w/b/t/v/e/?]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Caller caller;
    caller.security = c.security;
    Bbs bbs(caller, c.config);
    bbs.Write("QuilUser.Dbf",
              UserFile({{"Quillboard", "Quillboard"}, {"Ann Example", "Annie", c.rights}}));
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    EXPECT_TRUE(run->Screen().Contains(std::string(kMenuPrompt) + " " + c.keys));
    EXPECT_EQ(run->Screen().FindRow(kMenuPrompt), 23);
    run->Type("n");
    EXPECT_TRUE(run->ExitsWith(10));
  }
}

TEST(Menu, KeyTheCallerMayNotUseDoesNothing) {
  Bbs bbs;
  bbs.Write("QuilUser.Dbf",
            UserFile({{"Quillboard", "Quillboard"}, {"Ann Example", "Annie", 0x38}}));
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  const std::size_t before = run->Output().size();
  // The menu asks again after each key: its prompt drawn anew shows the key was taken.
  for (const char* key : {"y", "r", "e"}) {
    SCOPED_TRACE(key);
    const std::size_t from = run->Output().size();
    run->Type(key);
    ASSERT_TRUE(WaitForMenu(*run, from));
  }
  const std::string shown = run->Output().substr(before);
  EXPECT_EQ(shown.find("Enter your Oneliner below"), std::string::npos);
  EXPECT_EQ(shown.find("Which Oneliner"), std::string::npos);
  // NOKEY leaves even for a caller who may not write.
  run->Type("N");
  EXPECT_TRUE(run->WaitForText("Maybe next time!"));
  EXPECT_TRUE(run->ExitsWith(10));
}

TEST(Menu, NoKeyEscapeAndEnterLeaveWithTheFarewell) {
  for (std::string_view key : {std::string_view("n"), keys::kEscape, keys::kEnter}) {
    SCOPED_TRACE(key == "n" ? "n" : key == keys::kEscape ? "Escape" : "Enter");
    Bbs bbs;
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Key(key);
    // In the middle of the box from row 14, column 52 to row 21, column 79.
    EXPECT_TRUE(run->WaitUntil(
        [](const testkit::VtermScreen& screen) {
          return screen.RowText(17, 57, 16) == "Maybe next time!";
        },
        "the farewell on row 17"));
    EXPECT_TRUE(run->ExitsWith(10));
    // The fade ends in dark grey (one row up: the door leaves the cursor below its screen).
    EXPECT_EQ(run->Screen().RowText(16, 57, 16), "Maybe next time!");
    EXPECT_EQ(run->Screen().AttrAt(16, 57), MakeAttr(8, 0));
    EXPECT_EQ(bbs.Data().TotalMessages(0), 0);
  }
}

// The sysop's own terminal keeps the last screen, and the shell goes on below it.
TEST(Menu, LocalCallLeavesTheCursorBelowTheLastScreen) {
  Bbs bbs;
  auto run = bbs.StartWithArgs({"/LOCAL"});
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  const testkit::VtermScreen& screen = run->Screen();
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.RowText(25), "");
  // The farewell of row 17 moved up by the one line that made room.
  EXPECT_EQ(screen.RowText(16, 57, 16), "Maybe next time!");
}

// The column where the whole "Press [ENTER] to continue" starts, or 0 while it is not whole.
int PressEnterColumn(const testkit::VtermScreen& screen) {
  const std::string text = "Press [ENTER] to continue";
  const int row = screen.FindRow(text);
  return row == 0 ? 0 : static_cast<int>(screen.RowText(row).find(text)) + 1;
}

TEST(Menu, HelpPageAndBackToTheMainScreen) {
  struct Case {
    const char* config;
    bool animated;
  };
  for (const Case& c : {Case{"", true}, Case{"ANIMATEDPROMPTS off\r\n", false}}) {
    SCOPED_TRACE(c.animated ? "animated" : "still");
    Bbs bbs(Caller(), c.config);
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Type("?");
    ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
    const testkit::VtermScreen& screen = run->Screen();
    EXPECT_EQ(screen.RowText(10, 20, 33), "Y - Enter a oneliner (Security 0)");
    EXPECT_EQ(screen.RowText(11, 20, 19), "N - Exit QUILLBOARD");
    EXPECT_EQ(screen.RowText(18, 20, 25), "? - This information page");
    EXPECT_FALSE(screen.Contains("Choose your option"));
    if (!c.animated) {
      const int row = screen.FindRow("Press [ENTER] to continue");
      EXPECT_EQ(screen.RowText(row, 29, 25), "Press [ENTER] to continue");
      EXPECT_TRUE(screen.AttrAt(row, 35) & 0x80);  // [ENTER] blinks
      EXPECT_FALSE(screen.AttrAt(row, 29) & 0x80);
    }
    // Other keys do not end the page: the still prompt stays quiet, the sliding one goes on
    // sliding (read the screen between two of its steps, never in the middle of one).
    run->Type("n");
    if (c.animated) {
      const int column = PressEnterColumn(run->Screen());
      ASSERT_TRUE(run->WaitUntil(
          [column](const testkit::VtermScreen& s) {
            const int now = PressEnterColumn(s);
            return now != 0 && now != column;
          },
          "the prompt sliding on"));
    } else {
      ASSERT_TRUE(run->WaitForQuiet());
      EXPECT_TRUE(run->Screen().Contains("Press [ENTER] to continue"));
    }
    run->Key(keys::kEnter);
    ASSERT_TRUE(WaitForMenu(*run));
    EXPECT_TRUE(run->WaitForTextGone("Press [ENTER] to continue"));
    EXPECT_EQ(run->Screen().RowText(1, 18, 16), "QUILLBOARD v2.00");
    run->Type("n");
    EXPECT_TRUE(run->ExitsWith(10));
  }
}

// The sliding prompt paces itself between its steps: whatever line speed the drop file gives,
// a prompt left waiting (the help page's, the bulletin view's) sends a few kilobytes a second
// and leaves the processor nearly idle.
TEST(Menu, WaitingPromptNeitherFloodsTheLineNorSpins) {
  constexpr testkit::Millis kWindow{2000};
  struct Case {
    int bps;
    bool bulletin;  // else the help page
  };
  for (const Case& c : {Case{0, false}, Case{300, false}, Case{38400, false}, Case{115200, false},
                        Case{38400, true}}) {
    SCOPED_TRACE(std::string(c.bulletin ? "bulletin" : "help page") + " at bps " +
                 std::to_string(c.bps));
    Caller caller;
    caller.bps = c.bps;
    Bbs bbs(caller);
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    if (c.bulletin) {
      run->Type("v");
      ASSERT_TRUE(run->WaitForText("Which Bulletin do you want to view?"));
      run->Type("1");
      run->Key(keys::kEnter);
    } else {
      run->Type("?");
    }
    ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
    const std::size_t before = run->Output().size();
    const testkit::Millis cpuBefore = run->CpuTime();
    run->ReadFor(kWindow);
    const std::size_t sent = run->Output().size() - before;
    const testkit::Millis cpu = run->CpuTime() - cpuBefore;
    ASSERT_GE(cpuBefore.count(), 0);
    std::printf("%s at %d bps: %zu bytes sent and %lld ms of processor time in 2 s\n",
                c.bulletin ? "bulletin prompt" : "help page", c.bps, sent,
                static_cast<long long>(cpu.count()));
    EXPECT_GT(sent, 0u) << "the prompt stopped sliding";
    EXPECT_LE(sent, 8u * 1024 * 2) << "bytes sent in 2 seconds";
    EXPECT_LE(cpu.count(), 500) << "processor milliseconds used in 2 seconds";
    const std::size_t from = run->Output().size();
    run->Key(keys::kEnter);
    ASSERT_TRUE(WaitForMenu(*run, from));
    run->Type("n");
    EXPECT_TRUE(run->ExitsWith(10));
  }
}

}  // namespace
}  // namespace doortest
