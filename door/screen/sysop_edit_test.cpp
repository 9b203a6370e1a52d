#include "door/screen/sysop_edit.h"

#include <gtest/gtest.h>

#include "door/screen/main_screen.h"
#include "door/screen/screen_test_support.h"
#include "door/screen/top_table.h"
#include "door/wall/sysop_changes.h"
#include "door/wall/top_writers.h"
#include "door/wall/wall_writers.h"

namespace {

using screen_test::DataFileBytes;
using screen_test::Get16;
using screen_test::Get32;
using screen_test::Slot;
using screen_test::User;
using screen_test::UserFileBytes;

constexpr char kDeleted[] = "\n\n[Deleted]\n\n";
constexpr std::size_t kSlots = 4195;
constexpr std::size_t kSlotSize = 93;

class SysopEditTest : public screen_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    m_Caller.SecurityLevel = 65535;
    UserFileBytes users;
    users.Add(User{"Quillboard", "", 0})
        .Add(User{"Ann Example", "Ann", 2})
        .Add(User{"Bob Writer", "", 0})
        .Add(User{"Cy Three", "", 10});
    DataFileBytes data;
    data.Wall({Slot{"same words", 7, 1}, Slot{"from afar", 7, 2, 3}, Slot{kDeleted, 4, 1},
               Slot{"same words", 2, 3}, Slot{"door's own", 7, 0}, Slot{"plain", 6, 1},
               Slot{"cy alone", 7, 3}});
    WriteDataFiles(data, users);
    StartKit();
    LoadDataFiles();
    m_Call.DoorUserIndex = 0;
  }
  std::string SlotText(int slot) const {
    const std::string data = m_Dir.ReadFile("QuilData.Dbf");
    const std::string field = data.substr(kSlots + kSlotSize * slot, 77);
    return field.substr(0, field.find('\0'));
  }
  std::uint16_t Messages(int user) const {
    return Get16(m_Dir.ReadFile("QuilUser.Dbf"), UserFileBytes::RecordAt(user) + 92);
  }
};

TEST_F(SysopEditTest, MayModifyRefusals) {
  struct Case {
    int slot;
    bool allowed;
    const char* why;
  };
  const Case cases[] = {
      {0, true, "own BBS, by a caller"},
      {1, false, "from another BBS"},
      {2, false, "deleted"},
      {4, false, "the door's own"},
      {5, true, "plain"},
      {-1, false, "no slot"},
      {50, false, "no slot"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayModifyOneliner(m_Call, c.slot), c.allowed) << c.why;
  }
}

TEST_F(SysopEditTest, DeleteMarksTheFirstEqualText) {
  bool deleted = false;
  ASSERT_EQ(Run([&] { deleted = DeleteOneliner(m_Call, 3, KitLogSink()); }), -1);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(SlotText(0), kDeleted);  // the older of the two equal texts
  EXPECT_EQ(SlotText(3), "same words");
  // The deleted slot keeps its colour and writer; nobody's count changes without DECUSERONDELETE.
  const std::string data = m_Dir.ReadFile("QuilData.Dbf");
  EXPECT_EQ(Get16(data, kSlots + 77), 7);
  EXPECT_EQ(Get32(data, kSlots + 79), 1u);
  EXPECT_EQ(Messages(1), 2);
  EXPECT_EQ(Messages(3), 10);
  EXPECT_TRUE(Logged("Sysop deleted oneliner [#3]"));
  EXPECT_TRUE(m_Call.OnelinerDataFile.IsDeleted(0));  // the image on show follows the file
}

TEST_F(SysopEditTest, DeleteDecrementsTheWriterWhenAsked) {
  m_Call.Settings.DECUSERONDELETE = true;
  ASSERT_EQ(Run([&] { DeleteOneliner(m_Call, 5, KitLogSink()); }), -1);
  EXPECT_EQ(Messages(1), 1);
  EXPECT_TRUE(Logged("Ann Example's total written decremented"));
  const std::string users = m_Dir.ReadFile("QuilUser.Dbf");
  EXPECT_TRUE(testkit::ReadUser(users, 1).crcOk);
  // From 0 the count wraps.
  ASSERT_EQ(Run([&] { DeleteOneliner(m_Call, 1, KitLogSink()); }), -1);  // Bob's
  EXPECT_EQ(Messages(2), 65535);
}

TEST_F(SysopEditTest, DeleteOfATextNoLongerOnTheWallFails) {
  // Another node's change: the file no longer holds slot 5's text.
  DataFileBytes other;
  other.Wall({Slot{"something else"}});
  ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", other.Bytes()));
  bool deleted = true;
  ASSERT_EQ(Run([&] { deleted = DeleteOneliner(m_Call, 5, KitLogSink()); }), -1);
  EXPECT_FALSE(deleted);
  EXPECT_FALSE(Logged("Sysop deleted oneliner [#5]"));
}

TEST_F(SysopEditTest, ReplaceEditsTheOldText) {
  KitTestType(std::string(5, '\b') + "fresh words\r");
  bool replaced = false;
  ASSERT_EQ(Run([&] { replaced = ReplaceOneliner(m_Call, 5, KitLogSink()); }), -1);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(SlotText(5), "fresh words");
  EXPECT_TRUE(Logged("Sysop replaced oneliner [#5]"));
  // Colour, writer and date stay.
  const std::string data = m_Dir.ReadFile("QuilData.Dbf");
  EXPECT_EQ(Get16(data, kSlots + kSlotSize * 5 + 77), 6);
  EXPECT_EQ(Get32(data, kSlots + kSlotSize * 5 + 79), 1u);
  EXPECT_EQ(Get16(data, kSlots + kSlotSize * 5 + 85), 1996);
}

TEST_F(SysopEditTest, ReplaceOfEqualTextsChangesTheOlder) {
  KitTestType("!\r");
  ASSERT_EQ(Run([&] { ReplaceOneliner(m_Call, 3, KitLogSink()); }), -1);
  EXPECT_EQ(SlotText(0), "same words!");
  EXPECT_EQ(SlotText(3), "same words");
}

TEST_F(SysopEditTest, ClearedFieldCancelsTheReplace) {
  const std::string before = m_Dir.ReadFile("QuilData.Dbf");
  KitTestType(std::string(5, '\b') + "\r");
  bool replaced = true;
  ASSERT_EQ(Run([&] { replaced = ReplaceOneliner(m_Call, 5, KitLogSink()); }), -1);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(m_Dir.ReadFile("QuilData.Dbf"), before);
}

TEST_F(SysopEditTest, TopTableRebuiltAfterDelete) {
  m_Call.Settings.DECUSERONDELETE = true;
  ASSERT_EQ(Run([&] {
              BuildTopTable(m_Call, KitLogSink());
              LoadWallWriters(m_Call);
              DrawMainScreen(m_Call, m_Screen);
            }),
            -1);
  EXPECT_EQ(Text(2, 57, 9), "Cy Three.");
  EXPECT_EQ(Text(3, 57, 12), "Ann Example.");
  EXPECT_EQ(Text(2, 75, 4), "0010");
  // Ann's two oneliners and one of Cy's deleted: the names and counts show the background again
  // where a name and a wider count stood.
  ASSERT_EQ(Run([&] {
              DeleteOneliner(m_Call, 0, KitLogSink());
              DeleteOneliner(m_Call, 5, KitLogSink());
              DeleteOneliner(m_Call, 6, KitLogSink());
              BuildTopTable(m_Call, KitLogSink());
              LoadWallWriters(m_Call);
              DrawTopTable(m_Call, m_Screen);
            }),
            -1);
  EXPECT_EQ(Text(2, 57, 16), "Cy Three........");
  EXPECT_EQ(Text(2, 75, 4), "0009");
  EXPECT_EQ(Text(3, 57, 16), "................");
  EXPECT_EQ(Text(3, 75, 4), "0000");
}

}  // namespace

// The editor compacted the user file while the wall was on show: Ann went, everybody after her
// moved up one place and a new user took index 3, where the wall's image still says Cy wrote
// "cy alone". The count that drops is Cy's, found by the name the wall shows.
TEST_F(SysopEditTest, DeleteAfterACompactionDecrementsTheWriterOnShow) {
  m_Call.Settings.DECUSERONDELETE = true;
  ASSERT_EQ(Run([&] { LoadWallWriters(m_Call); }), -1);
  UserFileBytes compacted;
  compacted.Add(User{"Quillboard", "", 0})
      .Add(User{"Bob Writer", "", 0})
      .Add(User{"Cy Three", "", 10})
      .Add(User{"Dee Newcomer", "", 4});
  ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", compacted.Bytes()));
  ASSERT_EQ(Run([&] { DeleteOneliner(m_Call, 6, KitLogSink()); }), -1);
  EXPECT_EQ(Messages(2), 9);
  EXPECT_EQ(Messages(3), 4);
  EXPECT_TRUE(Logged("Cy Three's total written decremented"));
}
