// The sysop's replace and delete: the line on show that was typed, the oneliners that may not be
// changed, two equal texts, and the writer's count with DECUSERONDELETE.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

std::string LineText(int slot) {
  char text[16];
  std::snprintf(text, sizeof text, "Line %02d", slot);
  return text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// 25 oneliners by Ann (user 2), shown as slots 5 to 24 on lines 1 to 20. Line 2 (slot 6) came
// from another BBS, line 3 (slot 7) is deleted, line 4 (slot 8) is the door's own, and line 5
// (slot 9) has the same text as slot 2, which is no longer on show.
DataFile SysopWall() {
  DataFile data;
  for (int slot = 0; slot < 25; ++slot) {
    data.Slot(slot, LineText(slot), 7, 2, 0);
  }
  data.Slot(6, "From afar", 7, 2, 3);
  data.Slot(7, kDeletedMarker, 7, 2, 0);
  data.Slot(8, "By the door", 7, 0, 0);
  data.Slot(2, "Twin", 7, 2, 0);
  data.Slot(9, "Twin", 7, 2, 0);
  return data.TotalMessages(0, 25).ResetMessages(0, 24).TotalMessages(3, 1);
}

class SysopTest : public testing::Test {
 protected:
  SysopTest() : m_Bbs(SysopCaller()) {
    m_Bbs.Write("QuilUser.Dbf", UserFile({{"Quillboard", "Quillboard"},
                                          {"Sam Sysop", "Sam", kAllRights, 0},
                                          {"Ann Example", "Annie", 0x39, 25}}));
    m_Bbs.Write("QuilData.Dbf", SysopWall().bytes());
  }
  static Caller SysopCaller() {
    Caller caller;
    caller.name = "Sam Sysop";
    caller.alias = "Sam";
    caller.security = 65535;
    return caller;
  }
  // The door at its menu with the sysop's keys, or null (and a failure).
  std::unique_ptr<testkit::ProgramRun> Visit(const std::string& config = "") {
    m_Bbs.SetConfig(config);
    auto run = m_Bbs.Start();
    if (run && !AtSysopMenu(*run)) {
      run.reset();
    }
    return run;
  }
  static bool AtSysopMenu(testkit::ProgramRun& run) {
    const testing::AssertionResult atMenu = WaitForMenu(run);
    EXPECT_TRUE(atMenu);
    EXPECT_TRUE(run.Screen().Contains(std::string(kMenuPrompt) + " [y/n/w/b/t/v/r/e/?]"));
    return atMenu;
  }
  // Presses key, answers the prompt with number and Enter.
  void Choose(testkit::ProgramRun& run, const char* key, const std::string& prompt,
              const std::string& number, const std::string& largest = "20") {
    run.Type(key);
    ASSERT_TRUE(run.WaitForText(prompt + " [01-" + largest + "]"));
    run.Type(number);
    run.Key(keys::kEnter);
  }

  // Waits for the edit field on row 12 of the emptied screen (not the wall line) to show text.
  static testing::AssertionResult FieldHolds(testkit::ProgramRun& run, const std::string& text) {
    return run.WaitUntil(
        [&](const testkit::VtermScreen& screen) {
          return screen.RowText(12).find(text) != std::string::npos;
        },
        "the field on row 12 holding " + text);
  }

  Bbs m_Bbs;
};

TEST_F(SysopTest, ReplacePicksTheLineOnShow) {
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  Choose(*run, "r", "Which Oneliner do you want to replace?", "1");
  ASSERT_TRUE(FieldHolds(*run, "Line 05"));  // the old text, dark grey, to edit
  run->Type(std::string(7, '\x7f') + "Fresh words");
  run->Key(keys::kEnter);
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_TRUE(run->WaitForText("\"Fresh words\""));
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));

  const DataFile data = m_Bbs.Data();
  EXPECT_EQ(data.Text(5), "Fresh words");
  EXPECT_EQ(data.Writer(5), 2);  // writer, colour and date stay
  EXPECT_EQ(data.SlotDate(5).year, 1996);
  EXPECT_EQ(data.Text(4), LineText(4));
  EXPECT_EQ(data.TotalMessages(0), 25);
  EXPECT_TRUE(Contains(m_Bbs.Log(), "Sysop replaced oneliner [#5]"));
}

// The range shown is the lines on show, wherever they came from (one of three is this BBS's
// own here), and while the prompt waits each line carries its number beside it, in the
// prompt's options colour; the cells under the numbers come back when it is answered.
TEST_F(SysopTest, PromptNumbersTheLinesOnShow) {
  m_Bbs.Write("QuilData.Dbf", DataFile()
                                  .Slot(0, "Ours", 7, 2, 0)
                                  .Slot(1, "Theirs", 7, 2, 3)
                                  .Slot(2, "Also ours", 7, 2, 0)
                                  .TotalMessages(0, 3)
                                  .ResetMessages(0, 1)
                                  .TotalMessages(3, 1)
                                  .bytes());
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  std::vector<std::string> before;
  for (int row = 2; row <= 5; ++row)
    before.push_back(run->Screen().RowText(row));
  for (const char* key : {"e", "r"}) {
    SCOPED_TRACE(key);
    run->Type(key);
    ASSERT_TRUE(run->WaitForText(" [01-03]"));
    for (int row = 2; row <= 4; ++row) {
      char number[16];
      std::snprintf(number, sizeof number, "%02d", row - 1);
      EXPECT_EQ(run->Screen().RowText(row, 1, 2), number) << "row " << row;
      EXPECT_EQ(run->Screen().AttrAt(row, 1), 9);
    }
    EXPECT_EQ(run->Screen().RowText(5), before[3]);  // no fourth line, no number
    run->Key(keys::kEnter);                          // cancel
    ASSERT_TRUE(WaitForMenu(*run));
    for (int row = 2; row <= 4; ++row)
      EXPECT_EQ(run->Screen().RowText(row), before[static_cast<std::size_t>(row - 2)]);
  }
  // Line 3 is accepted and is the third line on show.
  Choose(*run, "e", "Which Oneliner do you want to delete?", "3", "03");
  ASSERT_TRUE(run->WaitForText("[Deleted] - By the Sysop"));
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().Text(2), kDeletedMarker);
  EXPECT_TRUE(Contains(m_Bbs.Log(), "Sysop deleted oneliner [#2]"));
}

TEST_F(SysopTest, OnelinersThatMayNotBeChangedAreLeftAlone) {
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  const Bytes before = m_Bbs.Read("QuilData.Dbf");
  struct Case {
    const char* key;
    const char* prompt;
    const char* line;
  };
  const Case cases[] = {
      {"r", "Which Oneliner do you want to replace?", "2"},  // from another BBS
      {"r", "Which Oneliner do you want to replace?", "3"},  // deleted
      {"r", "Which Oneliner do you want to replace?", "4"},  // the door's own
      {"e", "Which Oneliner do you want to delete?", "2"},
      {"e", "Which Oneliner do you want to delete?", "3"},
      {"e", "Which Oneliner do you want to delete?", "4"},
      {"e", "Which Oneliner do you want to delete?", "0"},  // cancel
      {"e", "Which Oneliner do you want to delete?", ""},   // cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " line " + c.line);
    Choose(*run, c.key, c.prompt, c.line);
    ASSERT_TRUE(AtSysopMenu(*run));
    EXPECT_FALSE(run->Screen().Contains("Enter your Oneliner below"));
  }
  // A number beyond the lines on show is asked again: the field is emptied for a new answer.
  Choose(*run, "e", "Which Oneliner do you want to delete?", "21");
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& screen) {
        const std::string prompt = "Which Oneliner do you want to delete? [01-20]";
        const int row = screen.FindRow(prompt);
        return row != 0 && screen.RowText(row).find("21") == std::string::npos;
      },
      "the number asked again"));
  run->Key(keys::kEnter);
  ASSERT_TRUE(AtSysopMenu(*run));
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Read("QuilData.Dbf").substr(4195), before.substr(4195));
  for (const std::string& line : m_Bbs.Log()) {
    EXPECT_EQ(line.rfind("Sysop replaced", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("Sysop deleted", 0), std::string::npos) << line;
  }
}

TEST_F(SysopTest, DeletingOneOfTwoEqualTextsMarksTheOlder) {
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  Choose(*run, "e", "Which Oneliner do you want to delete?", "5");
  ASSERT_TRUE(WaitForMenu(*run));
  // Slot 9 on line 5 still shows its text: the older slot 2 took the mark.
  EXPECT_EQ(run->Screen().RowText(6).find("\"Twin\"") != std::string::npos, true)
      << run->Screen().Dump();
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  const DataFile data = m_Bbs.Data();
  EXPECT_EQ(data.Text(2), kDeletedMarker);
  EXPECT_EQ(data.Text(9), "Twin");
  EXPECT_EQ(data.Writer(2), 2);  // a deleted oneliner keeps its writer
  EXPECT_TRUE(Contains(m_Bbs.Log(), "Sysop deleted oneliner [#9]"));
  // DECUSERONDELETE is off: no count changes.
  EXPECT_EQ(ReadUser(m_Bbs.Read("QuilUser.Dbf"), 2).messages, 25);
}

TEST_F(SysopTest, DeleteWithDecUserOnDeleteLowersTheWritersCountAndTheTopTable) {
  auto run = Visit("DECUSERONDELETE on\r\n");
  ASSERT_NE(run, nullptr);
  // Ann leads the top table with 25.
  ASSERT_EQ(run->Screen().RowText(2, 57, 11), "Ann Example");
  EXPECT_EQ(run->Screen().RowText(2, 77, 2), "25");
  Choose(*run, "e", "Which Oneliner do you want to delete?", "1");
  EXPECT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& screen) { return screen.RowText(2, 77, 2) == "24"; },
      "the top table showing 24"));
  EXPECT_TRUE(run->WaitForText("[Deleted] - By the Sysop"));
  EXPECT_EQ(run->Screen().RowText(2, 57, 11), "Ann Example");
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().Text(5), kDeletedMarker);
  const StoredUser ann = ReadUser(m_Bbs.Read("QuilUser.Dbf"), 2);
  EXPECT_EQ(ann.messages, 24);
  EXPECT_TRUE(ann.crcOk);
  const std::vector<std::string> log = m_Bbs.Log();
  EXPECT_TRUE(Contains(log, "Ann Example's total written decremented"));
  EXPECT_TRUE(Contains(log, "Sysop deleted oneliner [#5]"));
}

TEST_F(SysopTest, ReplaceCancelledByEmptyingTheField) {
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  Choose(*run, "r", "Which Oneliner do you want to replace?", "1");
  ASSERT_TRUE(FieldHolds(*run, "Line 05"));
  run->Type(std::string(7, '\x7f'));
  run->Key(keys::kEnter);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().Text(5), "Line 05");
  EXPECT_FALSE(Contains(m_Bbs.Log(), "Sysop replaced oneliner [#5]"));
}

}  // namespace
}  // namespace doortest
