// The wall as a run without a caller meets it (the league's maintenance run, the bulletins): a
// call on a scratch door directory, no kit, no screen, no change of the current directory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/call/call_buffers.h"
#include "door/call/door_call.h"
#include "door/wall/data_files_at_startup.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/top_writers.h"
#include "door/wall/wall_writers.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::DataFile;
using testkit::ReadUser;

class WallWithoutCaller : public testing::Test {
 protected:
  void SetUp() override {
    DataFile wall;
    wall.Slot(0, "First of Ann", 2, 1, 0).Slot(1, "Second of Ann", 4, 1, 0);
    wall.TotalMessages(0, 2).ResetMessages(0, 2).TodayDate({2024, 5, 6});
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", wall.bytes()));
    ASSERT_TRUE(m_Dir.WriteFile(
        "QuilUser.Dbf", testkit::UserFile({{"Quillboard", "Quillboard"},
                                           {"Ann Example", "Annie", testkit::kNewUserRights, 2},
                                           {"Bob Writer", "", testkit::kNewUserRights, 0}})));
    ASSERT_TRUE(PrepareOnelinerDataFile(m_Call, kToday, m_Log));
    ASSERT_TRUE(PrepareUserFile(m_Call, "Bob Writer", "", DosStamp{kToday, kNow}, m_Log));
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, m_Call.Settings.TOPTABLELENGTH,
                                       m_Call.Settings.ONELINERLINES));
    m_Lines.clear();
  }

  DataFile Wall() const { return DataFile(m_Dir.ReadFile("QuilData.Dbf")); }
  testkit::StoredUser User(int index) const {
    return ReadUser(m_Dir.ReadFile("QuilUser.Dbf"), index);
  }
  std::vector<std::string> Top(std::size_t count) const {
    std::vector<std::string> table;
    for (std::size_t i = 0; i < count; ++i) {
      table.push_back(std::string(m_Call.TopNames[i].data()) + " " +
                      std::to_string(m_Call.TopCounts[i]));
    }
    return table;
  }
  bool Store(const std::string& text) {
    return StoreOneliner(m_Call, text.c_str(), 5, m_Call.CallerIndex, m_Call.CallerName, 0, kToday,
                         kNow, false, m_Log);
  }

  static constexpr DosDate kToday{2024, 5, 6};
  static constexpr DosTime kNow{7, 21, 50, 9};
  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
  std::vector<std::string> m_Lines;
  const WallLog m_Log = [this](const std::string& line) { m_Lines.push_back(line); };
};

TEST_F(WallWithoutCaller, StoresRanksAndShowsTheWriters) {
  ASSERT_EQ(m_Call.CallerIndex, 2);
  BuildTopTable(m_Call, m_Log);
  EXPECT_EQ(Top(3), (std::vector<std::string>{"Ann Example 2", "Bob Writer 0", " 0"}));

  // Bob's oneliners: at equal counts the user file's order holds, then Bob leads.
  ASSERT_TRUE(Store("Bob was\x01here"));
  BuildTopTable(m_Call, m_Log);
  EXPECT_EQ(Top(2), (std::vector<std::string>{"Ann Example 2", "Bob Writer 1"}));
  ASSERT_TRUE(Store("Bob again"));
  BuildTopTable(m_Call, m_Log);
  EXPECT_EQ(Top(2), (std::vector<std::string>{"Ann Example 2", "Bob Writer 2"}));
  ASSERT_TRUE(Store("Bob leads"));
  BuildTopTable(m_Call, m_Log);
  EXPECT_EQ(Top(2), (std::vector<std::string>{"Bob Writer 3", "Ann Example 2"}));
  EXPECT_EQ(m_Lines,
            (std::vector<std::string>{"Oneliner written to database", "User record updated",
                                      "Oneliner written to database", "User record updated",
                                      "Oneliner written to database", "User record updated"}));

  DataFile wall = Wall();
  EXPECT_EQ(wall.TotalMessages(0), 5);
  EXPECT_EQ(wall.TodayMessages(), 3);
  EXPECT_EQ(wall.Text(2), "Bob was here");  // the control byte stored as a blank
  EXPECT_EQ(wall.Colour(2), 5);
  EXPECT_EQ(wall.Writer(2), 2);
  EXPECT_EQ(wall.SlotDate(2).year, 2024);
  const testkit::StoredUser bob = User(2);
  EXPECT_TRUE(bob.crcOk);
  EXPECT_EQ(bob.messages, 3);
  EXPECT_EQ(bob.lastWriteDate.day, 5);
  EXPECT_EQ(bob.lastWriteTime.hour, 21);

  // The writers on show, which the sysop's edits go by.
  LoadWallWriters(m_Call);
  EXPECT_EQ(std::string(m_Call.WallWriters[0].data()), "Ann Example");
  EXPECT_EQ(std::string(m_Call.WallWriters[4].data()), "Bob Writer");
}

}  // namespace
