#include "door/screen/help_page.h"

#include <gtest/gtest.h>

#include "door/screen/screen_test_support.h"

namespace {

class HelpPageTest : public screen_test::ScreenTest {};

TEST_F(HelpPageTest, BuiltInPageListsEveryKeyWithItsLevel) {
  m_Call.Settings.VIEWBBSSECURITY = 20;
  m_Call.Settings.DOWNLOADBULLETINSECURITY = 30;
  m_Call.Settings.CHANGEPROTOCOLSECURITY = 30;
  StartKit();
  ASSERT_EQ(Run([&] { ShowHelpPage(m_Call); }), -1);
  const char* lines[] = {
      "Y - Enter a oneliner (Security 0)",
      "N - Exit QUILLBOARD",
      "B - Display the BBS of each oneliner (Security 20)",
      "T - Display the Date and Time of each oneliner (Security 0)",
      "W - Display the author of each oneliner (Security 0)",
      "V - View the bulletin files (Security 0)",
      "D - Download the bulletin files (Security 30)",
      "P - Change your download protocol (Security 30)",
      "? - This information page",
  };
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(KitTestScreen().Row(10 + i), std::string(19, ' ') + lines[i]) << Screen();
  }
  // Key in the style's third colour, the dash in its second, the text in its fourth.
  EXPECT_EQ(Attributes(10, 20, 5), (std::vector<int>{3, 9, 9, 9, 11}));
  EXPECT_EQ(Cell(2, 4).character, 220);  // the banner above
}

TEST_F(HelpPageTest, DisplayFileReplacesThePage) {
  ASSERT_TRUE(m_Dir.WriteFile("quilhelp.ASC", "SYSOP'S OWN HELP\r\n"));
  StartKit();
  ASSERT_EQ(Run([&] { ShowHelpPage(m_Call); }), -1);
  EXPECT_EQ(KitTestScreen().Row(1), "SYSOP'S OWN HELP");
  EXPECT_EQ(KitTestScreen().Row(10), "");
}

TEST_F(HelpPageTest, ViewBulletinShowsTheAnsiFileAndLogs) {
  ASSERT_TRUE(m_Dir.WriteFile("!Writers.Ans", "\x1b[3;1HNON WRITERS"));
  StartKit();
  ASSERT_EQ(Run([&] { ViewBulletin(m_Call, 1); }), -1);
  EXPECT_EQ(KitTestScreen().Row(3), "NON WRITERS");
  EXPECT_TRUE(Logged("User viewing bulletin 1"));
  // A missing bulletin leaves the cleared screen.
  ASSERT_EQ(Run([&] { ViewBulletin(m_Call, 0); }), -1);
  EXPECT_EQ(KitTestScreen().Row(3), "");
}

TEST_F(HelpPageTest, WaitForEnterStillPrompt) {
  m_Call.Settings.ANIMATEDPROMPTS = false;
  StartKit();
  KitTestType("x\r");
  ASSERT_EQ(Run([&] {
              KitSetCursor(8, 1);
              PromptForEnter(m_Call.Settings, TitleStyles[0]);
            }),
            -1);
  // Three lines down, 28 blanks in, "[ENTER]" blinking.
  EXPECT_EQ(KitTestScreen().Row(8), std::string(28, ' ') + "Press [ENTER] to continue");
  for (int i = 0; i < 25; ++i) {
    const bool blinking = i >= 6 && i <= 12;
    EXPECT_EQ((Cell(8, 29 + i).attribute & 0x80) != 0, blinking) << i;
  }
  EXPECT_EQ(Cell(8, 29).attribute, 1);
}

TEST_F(HelpPageTest, WaitForEnterAnimatedSlidesUntilEnter) {
  StartKit();
  KitTestType("ab\r");
  ASSERT_EQ(Run([&] {
              KitSetCursor(4, 1);
              PromptForEnter(m_Call.Settings, TitleStyles[1]);
            }),
            -1);
  const std::string row = KitTestScreen().Row(4);
  EXPECT_NE(row.find("Press [ENTER] to continue"), std::string::npos) << row;
}

TEST_F(HelpPageTest, WaitForEnterEndsWithTheCall) {
  m_Call.Settings.ANIMATEDPROMPTS = false;
  StartKit();
  // An Enter typed ahead is dropped; with no more keys the call ends (carrier lost).
  KitTestType("\r");
  EXPECT_EQ(Run([&] {
              KitSetCursor(1, 1);
              WaitForEnter(m_Call.Settings, TitleStyles[0]);
            }),
            2);
  EXPECT_EQ(KitTestScreen().Row(4), std::string(28, ' ') + "Press [ENTER] to continue");
}

}  // namespace
