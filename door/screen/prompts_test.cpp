#include "door/screen/prompts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "door/screen/screen_test_support.h"

namespace {

using screen_test::DataFileBytes;
using screen_test::UserFileBytes;

class PromptsTest : public screen_test::ScreenTest {
 protected:
  void Load(std::int32_t resetMessages) {
    DataFileBytes data;
    data.ResetMessages(0, resetMessages).TotalMessages(0, resetMessages);
    WriteDataFiles(data, UserFileBytes());
    StartKit();
    LoadDataFiles();
    std::strcpy(m_Screen.MenuKeys, "y/n/w/b/t/?");
  }
  int Ask(int largest, const std::string& keys) {
    KitTestType(keys);
    int answer = -2;
    EXPECT_EQ(Run([&] {
                ShowPrompt(m_Call, m_Screen, PromptReplace);
                answer = AskNumber(largest);
              }),
              -1);
    return answer;
  }
};

TEST_F(PromptsTest, PromptTextsOptionsAndCursor) {
  Load(25);
  ASSERT_EQ(Run([&] { ShowPrompt(m_Call, m_Screen, PromptMenu); }), -1);
  EXPECT_EQ(KitTestScreen().Row(23), "Choose your option [y/n/w/b/t/?]");
  EXPECT_EQ(Cell(23, 1).attribute, 1);
  EXPECT_EQ(Cell(23, 20).attribute, 9);
  // The answer goes right after the option text.
  EXPECT_EQ(KitTestScreen().CursorRow(), 23);
  EXPECT_EQ(KitTestScreen().CursorColumn(), 1 + 18 + 15);

  // The oneliner range counts this BBS's own oneliners, at most the lines on show.
  ASSERT_EQ(Run([&] { ShowPrompt(m_Call, m_Screen, PromptDelete); }), -1);
  EXPECT_EQ(KitTestScreen().Row(23), "Which Oneliner do you want to delete? [01-20]");
  ASSERT_EQ(Run([&] { ShowPrompt(m_Call, m_Screen, PromptViewBulletin); }), -1);
  EXPECT_EQ(KitTestScreen().Row(23), "Which Bulletin do you want to view? [1, 2]");
  ASSERT_EQ(Run([&] { ShowPrompt(m_Call, m_Screen, PromptDownloadBulletin); }), -1);
  EXPECT_EQ(KitTestScreen().Row(23), "Which Bulletin do you want to download? [1, 2]");
  // A shorter prompt wipes what the longer one left.
  ASSERT_EQ(Run([&] { ShowPrompt(m_Call, m_Screen, PromptMenu); }), -1);
  EXPECT_EQ(KitTestScreen().Row(23), "Choose your option [y/n/w/b/t/?]");
}

TEST_F(PromptsTest, OnelinerRangeFollowsResetMessages) {
  Load(3);
  ASSERT_EQ(Run([&] { ShowPrompt(m_Call, m_Screen, PromptReplace); }), -1);
  EXPECT_EQ(KitTestScreen().Row(23), "Which Oneliner do you want to replace? [01-03]");
}

TEST_F(PromptsTest, AskNumber) {
  Load(25);
  struct Case {
    int largest;
    const char* keys;
    int answer;
  };
  const Case cases[] = {
      {20, "5\r", 4},     {20, "20\r", 19},  {20, "00\r", -1}, {20, "\r", -1},
      {20, "21\r7\r", 6}, {20, "123\r", 11}, {20, "x1\r", 0},  {2, "2\r", 1},
      {2, "3\r\r", -1},   {0, "5\r\r", -1},  {0, "\r", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.largest << " '" << c.keys << "'");
    EXPECT_EQ(Ask(c.largest, c.keys), c.answer);
  }
}

TEST_F(PromptsTest, AskNumberTypesRightAfterThePrompt) {
  Load(25);
  EXPECT_EQ(Ask(20, "12\r"), 11);
  EXPECT_EQ(Text(23, 48, 2), "12");
  EXPECT_EQ(Cell(23, 48).attribute, 15);
}

}  // namespace
