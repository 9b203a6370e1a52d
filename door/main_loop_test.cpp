#include "door/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "door/call/call_buffers.h"
#include "door/call/door_call.h"
#include "door/wall/data_files_at_startup.h"
#include "door/wall/top_writers.h"
#include "door/wall/wall_writers.h"
#include "doorkit/kit_testing.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

TEST(MainLoop, NumberTypedCountsTheLinesOnShow) {
  struct Case {
    int answer;
    std::int32_t totalMessages;
    int lines;
    int slot;
  };
  const Case cases[] = {
      {-1, 25, 20, -1},                    // cancelled
      {0, 7, 20, 0},    {6, 7, 20, 6},     // fewer oneliners than lines: the slot itself
      {0, 25, 20, 5},   {19, 25, 20, 24},  // the top line on show is slot 5
      {0, 20, 20, 0},   {0, 60, 20, 30},  {19, 60, 20, 49}, {0, 70000, 50, 0}, {49, 70000, 50, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << c.answer << ", total " << c.totalMessages
                                    << ", lines " << c.lines);
    EXPECT_EQ(SlotOnShow(c.answer, c.totalMessages, c.lines), c.slot);
  }
}

TEST(MainLoop, AnswerKeysInTheOrderOfTheActions) {
  Settings settings;
  EXPECT_EQ(MenuAnswerKeys(settings), "ynwbtvdpre?\x1b\r");
  // A key left empty in the configuration must not cut off Escape and Enter.
  settings.YESKEY = 0;
  settings.HELPKEY = 0;
  EXPECT_EQ(MenuAnswerKeys(settings), "nwbtvdpre\x1b\r");
}

namespace {

// A caller at the menu while the editor compacts the user file: the caller's record moves, and
// the oneliner the caller then writes is credited to the caller, found again by name.
class MainLoopAfterACompaction : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes()));
    ASSERT_TRUE(m_Dir.WriteFile(
        "QuilUser.Dbf", testkit::UserFile({{"Quillboard", "Quillboard"},
                                           {"Ann Example", "Annie", testkit::kNewUserRights, 3},
                                           {"Bob Writer", "Bob", testkit::kNewUserRights, 5}})));
    KitTestOptions options;
    options.caller.UserName = "Bob Writer";
    options.caller.UserAlias = "Bob";
    options.caller.Ansi = true;
    options.caller.SecurityLevel = 10;
    ASSERT_TRUE(KitTestStart(options));
    const DosStamp now{DosDate{2024, 5, 6}, DosTime{7, 21, 50, 9}};
    ASSERT_TRUE(PrepareOnelinerDataFile(m_Call, now.date, WallLog()));
    ASSERT_TRUE(PrepareUserFile(m_Call, "Bob Writer", "Bob", now, WallLog()));
    ASSERT_EQ(m_Call.CallerIndex, 2);
    ASSERT_TRUE(ReserveScreenBuffers(m_Screen));
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, m_Call.Settings.TOPTABLELENGTH,
                                       m_Call.Settings.ONELINERLINES));
    BuildMenuKeys(m_Call, m_Screen);
    BuildTopTable(m_Call, WallLog());
    LoadWallWriters(m_Call);
  }
  void TearDown() override { KitTestStop(); }

  // Writes a oneliner at the menu: the main loop ends once it is stored.
  void WriteOneliner(const std::string& text) {
    KitTestAnswer("y" + text + "\r");
    ASSERT_EQ(KitTestRun([&] { MainLoop(m_Call, m_Screen); }), -1);
  }

  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
  CallScreen m_Screen;
};

TEST_F(MainLoopAfterACompaction, TheOnelinerIsTheCallers) {
  // Ann removed: Bob is record 1 now, and a new user took record 2.
  ASSERT_TRUE(m_Dir.WriteFile(
      "QuilUser.Dbf", testkit::UserFile({{"Quillboard", "Quillboard"},
                                         {"Bob Writer", "Bob", testkit::kNewUserRights, 5},
                                         {"Cy Newcomer", "Cy", testkit::kNewUserRights, 0}})));
  WriteOneliner("Bob at the wall");
  const testkit::DataFile wall(m_Dir.ReadFile("QuilData.Dbf"));
  EXPECT_EQ(wall.Text(0), "Bob at the wall");
  EXPECT_EQ(wall.Writer(0), 1);
  const std::string users = m_Dir.ReadFile("QuilUser.Dbf");
  EXPECT_EQ(testkit::ReadUser(users, 1).messages, 6);
  EXPECT_EQ(testkit::ReadUser(users, 2).messages, 0);
}

}  // namespace
