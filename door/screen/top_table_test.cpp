#include "door/screen/top_table.h"

#include <gtest/gtest.h>

#include "door/screen/screen_test_support.h"
#include "door/wall/top_writers.h"

namespace {

using screen_test::DataFileBytes;
using screen_test::User;
using screen_test::UserFileBytes;

class TopTableTest : public screen_test::ScreenTest {
 protected:
  void Build(const UserFileBytes& users) {
    WriteDataFiles(DataFileBytes(), users);
    StartKit();
    LoadDataFiles();
    ASSERT_EQ(Run([&] { BuildTopTable(m_Call, KitLogSink()); }), -1);
  }
  std::vector<std::string> Names(std::size_t count) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
      names.push_back(m_Call.TopNames[i].data());
    }
    return names;
  }
  std::vector<std::uint16_t> Counts(std::size_t count) const {
    return std::vector<std::uint16_t>(m_Call.TopCounts.begin(), m_Call.TopCounts.begin() + count);
  }
};

TEST_F(TopTableTest, RanksTheUserFileWithoutTheDoorsRecord) {
  UserFileBytes users;
  users.Add(User{"Ann", "", 3})
      .Add(User{"Quillboard", "", 900})
      .Add(User{"Bob", "", 0})
      .Add(User{"Cy", "", 3})
      .Add(User{"Dee", "", 7})
      .Add(User{"Eve", "", 1})
      .Damage(5);
  m_Call.DoorUserIndex = 1;
  Build(users);
  // The damaged record (Eve) reads as empty and is left out.
  EXPECT_EQ(Names(6), (std::vector<std::string>{"Dee", "Ann", "Cy", "Bob", "", ""}));
  EXPECT_EQ(Counts(6), (std::vector<std::uint16_t>{7, 3, 3, 0, 0, 0}));
  EXPECT_EQ(m_Call.TopNames.size(), 10u);  // the TOPTABLELENGTH rows
}

TEST_F(TopTableTest, HandlesWithFallBackToTheName) {
  m_Call.Settings.HANDLES = true;
  UserFileBytes users;
  users.Add(User{"Quillboard", "", 0})
      .Add(User{"Ann Example", "Annie", 2})
      .Add(User{"Bob Writer", "", 1})
      .Add(User{"Evil\x1b[2J", "", 4});
  m_Call.DoorUserIndex = 0;
  Build(users);
  EXPECT_EQ(Names(3), (std::vector<std::string>{"Evil [2J", "Annie", "Bob Writer"}));
}

TEST_F(TopTableTest, RanksUsersAddedDuringTheCall) {
  UserFileBytes users;
  for (int i = 0; i < 30; ++i) {
    users.Add(User{"User " + std::to_string(i), "", static_cast<std::uint16_t>(i)});
  }
  WriteDataFiles(DataFileBytes(), users);
  StartKit();
  LoadDataFiles();
  // The buffers were reserved for fewer users than the file now holds.
  ASSERT_TRUE(ReserveTopTableBuffers(m_Call, 10, 20));
  m_Call.DoorUserIndex = -1;
  ASSERT_EQ(Run([&] { BuildTopTable(m_Call, KitLogSink()); }), -1);
  ASSERT_EQ(m_Call.TopNames.size(), 10u);
  EXPECT_EQ(std::string(m_Call.TopNames[0].data()), "User 29");
  EXPECT_EQ(std::string(m_Call.TopNames[9].data()), "User 20");
}

TEST_F(TopTableTest, DrawShowsTheFirstRowsOnly) {
  m_Call.Settings.TOPTABLELENGTH = 5;
  m_Call.Settings.NAMECOLOUR = 6;  // not above 8: both forms the same colour number rule
  UserFileBytes users;
  users.Add(User{"Quillboard", "", 0});
  for (int i = 1; i <= 7; ++i) {
    users.Add(User{"Writer " + std::to_string(i), "", static_cast<std::uint16_t>(i * 1000)});
  }
  m_Call.DoorUserIndex = 0;
  Build(users);
  ASSERT_EQ(Run([&] { DrawTopTable(m_Call, m_Screen); }), -1);
  EXPECT_EQ(Text(2, 57, 8), "Writer 7");
  EXPECT_EQ(Cell(2, 57).attribute, 14);
  EXPECT_EQ(Cell(3, 57).attribute, 6);
  EXPECT_EQ(Text(2, 75, 4), "7000");
  EXPECT_EQ(Text(6, 57, 8), "Writer 3");
  EXPECT_EQ(KitTestScreen().Row(7), "");
}

}  // namespace
