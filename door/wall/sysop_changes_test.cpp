#include "door/wall/sysop_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/wall/top_writers.h"
#include "door/wall/wall_test_support.h"
#include "door/wall/wall_writers.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::DataFile;
using testkit::ReadUser;

// A wall of this BBS's oneliners by Ann (record 1) and Bob (record 2), loaded as a call with
// the sysop on line finds it; the door's own user is record 0.
class SysopChanges : public testing::Test {
 protected:
  void SetUp() override {
    m_Wall.Slot(0, "First of Ann", 2, 1, 0, {1996, 7, 3}, {9, 5, 3, 0})
        .Slot(1, "Second of Ann", 4, 1, 0)
        .Slot(2, "Bob's", 6, 2, 0)
        .TotalMessages(0, 3);
    m_Users = {{"Quillboard", "Quillboard"},
               {"Ann Example", "Annie", testkit::kNewUserRights, 2},
               {"Bob Writer", "", testkit::kNewUserRights, 1}};
  }
  void Load() {
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", m_Wall.bytes()));
    ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", testkit::UserFile(m_Users)));
    ASSERT_NO_FATAL_FAILURE(wall_test::LoadDataFiles(m_Call));
    LoadWallWriters(m_Call);
  }

  DataFile Wall() const { return DataFile(m_Dir.ReadFile("QuilData.Dbf")); }
  testkit::StoredUser User(int index) const {
    return ReadUser(m_Dir.ReadFile("QuilUser.Dbf"), index);
  }

  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
  DataFile m_Wall;
  std::vector<testkit::User> m_Users;
  std::vector<std::string> m_Lines;
  const WallLog m_Log = [this](const std::string& line) { m_Lines.push_back(line); };
};

TEST_F(SysopChanges, OnlyThisBbssOnelinersOfCallersMayBeChanged) {
  m_Wall.Slot(3, "From the league", 7, 1, 3)
      .Slot(4, testkit::kDeletedMarker, 7, 1, 0)
      .Slot(5, "The door's own", 7, 0, 0);
  Load();
  const struct {
    int slot;
    bool mayModify;
  } cases[] = {{0, true}, {2, true}, {3, false}, {4, false}, {5, false}, {-1, false}, {50, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(MayModifyOneliner(m_Call, c.slot), c.mayModify);
  }
}

TEST_F(SysopChanges, ReplaceChangesTheTextAlone) {
  Load();
  ASSERT_TRUE(ReplaceOnelinerText(m_Call, 0, "First of Ann", "Ann's first, mended", m_Log));
  const DataFile wall = Wall();
  EXPECT_EQ(wall.Text(0), "Ann's first, mended");
  EXPECT_EQ(wall.Colour(0), 2);
  EXPECT_EQ(wall.Writer(0), 1);
  EXPECT_EQ(wall.Bbs(0), 0);
  EXPECT_EQ(wall.SlotDate(0).year, 1996);
  EXPECT_EQ(wall.SlotTime(0).minute, 5);
  EXPECT_EQ(wall.Text(1), "Second of Ann");
  EXPECT_EQ(m_Lines, std::vector<std::string>{"Sysop replaced oneliner [#0]"});

  // The edited text is gone now: a second replace of it finds nothing and logs nothing.
  EXPECT_FALSE(ReplaceOnelinerText(m_Call, 0, "First of Ann", "gone already", m_Log));
  EXPECT_EQ(m_Lines.size(), 1u);
}

// Another node changed the wall after the sysop's screen was drawn: the text is found where it
// is now, and of two slots with the same text the older one is changed.
TEST_F(SysopChanges, ReplaceFindsTheTextWhereItIsNow) {
  m_Wall.Slot(4, "Second of Ann", 4, 1, 0);
  Load();
  DataFile moved = m_Wall;
  moved.Slot(0, "Somebody else's", 3, 2, 0).Slot(3, "First of Ann", 2, 1, 0);
  ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", moved.bytes()));

  ASSERT_TRUE(ReplaceOnelinerText(m_Call, 0, "First of Ann", "mended", m_Log));
  ASSERT_TRUE(ReplaceOnelinerText(m_Call, 1, "Second of Ann", "older one", m_Log));
  const DataFile wall = Wall();
  EXPECT_EQ(wall.Text(0), "Somebody else's");
  EXPECT_EQ(wall.Text(3), "mended");
  EXPECT_EQ(wall.Text(1), "older one");
  EXPECT_EQ(wall.Text(4), "Second of Ann");
}

TEST_F(SysopChanges, DeleteMarksTheSlotAndKeepsTheCountByDefault) {
  Load();
  ASSERT_TRUE(DeleteOneliner(m_Call, 1, m_Log));
  const DataFile wall = Wall();
  EXPECT_EQ(wall.Text(1), testkit::kDeletedMarker);
  EXPECT_EQ(wall.Colour(1), 4);
  EXPECT_EQ(wall.Writer(1), 1);
  EXPECT_EQ(wall.Text(0), "First of Ann");
  EXPECT_EQ(User(1).messages, 2);
  EXPECT_FALSE(MayModifyOneliner(m_Call, 1));
  EXPECT_EQ(m_Lines, std::vector<std::string>{"Sysop deleted oneliner [#1]"});
}

TEST_F(SysopChanges, DeleteLowersTheWritersCountWithDecUserOnDelete) {
  m_Call.Settings.DECUSERONDELETE = true;
  Load();
  ASSERT_TRUE(DeleteOneliner(m_Call, 1, m_Log));
  EXPECT_EQ(Wall().Text(1), testkit::kDeletedMarker);
  const testkit::StoredUser ann = User(1);
  EXPECT_EQ(ann.messages, 1);
  EXPECT_TRUE(ann.crcOk);
  EXPECT_EQ(User(2).messages, 1);
  EXPECT_EQ(m_Lines, (std::vector<std::string>{"Ann Example's total written decremented",
                                               "Sysop deleted oneliner [#1]"}));
  // The ranking follows the lowered count.
  BuildTopTable(m_Call, m_Log);
  EXPECT_EQ(std::string(m_Call.TopNames[0].data()), "Ann Example");
  EXPECT_EQ(m_Call.TopCounts[0], 1);
}

// The editor compacted the user file after the wall was drawn: Ann is record 2 now, and the
// record the slot remembers is Bob's, whose count stays.
TEST_F(SysopChanges, DeleteLowersTheCountOfTheWriterFoundAgainByName) {
  m_Call.Settings.DECUSERONDELETE = true;
  Load();
  ASSERT_TRUE(
      m_Dir.WriteFile("QuilUser.Dbf", testkit::UserFile({m_Users[0], m_Users[2], m_Users[1]})));
  ASSERT_TRUE(DeleteOneliner(m_Call, 0, m_Log));
  EXPECT_EQ(User(1).name, "Bob Writer");
  EXPECT_EQ(User(1).messages, 1);
  EXPECT_EQ(User(2).name, "Ann Example");
  EXPECT_EQ(User(2).messages, 1);
}

TEST_F(SysopChanges, DeleteOfAOnelinerNoLongerOnTheWallChangesNothing) {
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower);
    m_Call.Settings.DECUSERONDELETE = lower;
    Load();
    DataFile changed = m_Wall;
    changed.Slot(1, "Replaced on another node", 4, 1, 0);
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", changed.bytes()));
    m_Lines.clear();
    EXPECT_FALSE(DeleteOneliner(m_Call, 1, m_Log));
    EXPECT_EQ(Wall().bytes(), changed.bytes());
    EXPECT_EQ(User(1).messages, 2);
    EXPECT_TRUE(m_Lines.empty());
  }
}

}  // namespace
