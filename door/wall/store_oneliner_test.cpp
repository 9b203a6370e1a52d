#include "door/wall/store_oneliner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/wall/wall_test_support.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::GetLe;
using testkit::UserRecordAt;

// A call on a scratch door directory with both data files loaded as start-up leaves them, and
// the wall's log lines collected.
class StoreOnelinerTest : public testing::Test {
 protected:
  void Load(const std::string& users) {
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes()));
    ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", users));
    ASSERT_NO_FATAL_FAILURE(wall_test::LoadDataFiles(m_Call));
  }
  bool Store(const char* text, std::int16_t colour, std::int32_t writer, const char* name,
             DosDate date = {2024, 1, 1}, DosTime time = {}) {
    return StoreOneliner(m_Call, text, colour, writer, name, 0, date, time, false,
                         [this](const std::string& line) { m_Lines.push_back(line); });
  }
  std::string Wall() const { return m_Dir.ReadFile("QuilData.Dbf"); }
  std::string Users() const { return m_Dir.ReadFile("QuilUser.Dbf"); }

  static std::string Writers() {
    return testkit::UserFile(
        {{"Quillboard", ""}, {"Ann Example", "Ann", testkit::kNewUserRights, 4}});
  }

  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
  std::vector<std::string> m_Lines;
};

TEST_F(StoreOnelinerTest, CreditsTheWriter) {
  Load(Writers());
  ASSERT_TRUE(Store("Hi\x01there", 3, 1, "Ann Example", {2024, 5, 6}, {7, 21, 50, 9}));

  const std::string data = Wall();
  ASSERT_EQ(data.size(), 8845u);
  EXPECT_EQ(data.substr(4195, 9), std::string("Hi there\0", 9));
  EXPECT_EQ(GetLe(data, 4195 + 77, 2), 3u);
  EXPECT_EQ(GetLe(data, 4195 + 79, 4), 1u);
  EXPECT_EQ(GetLe(data, 2147, 4), 1u);  // TotalMessages[0]

  const std::string users = Users();
  const std::size_t at = UserRecordAt(1);
  ASSERT_GE(users.size(), at + 114);
  EXPECT_EQ(GetLe(users, at + 92, 2), 5u);                       // Messages 4 + 1
  const std::string stamp = "\xE8\x07\x05\x06\x07\x15\x32\x09";  // 2024, day 5, month 6, 21:07
  EXPECT_EQ(users.substr(at + 94, 8), stamp);
  EXPECT_EQ(users.substr(at + 102, 8), stamp);
  EXPECT_EQ(testkit::Crc32Of(std::string_view(users).substr(at, 114)), testkit::kCrc32Residue);
  EXPECT_EQ(m_Lines,
            (std::vector<std::string>{"Oneliner written to database", "User record updated"}));
}

TEST_F(StoreOnelinerTest, UnreadableWriterKeepsTheOneliner) {
  std::string users = Writers();
  users[UserRecordAt(1) + 5] ^= 0x55;  // its CRC-32 no longer checks
  Load(users);
  EXPECT_FALSE(Store("text", 7, 1, "Ann Example"));
  EXPECT_EQ(m_Lines, (std::vector<std::string>{"Oneliner written to database",
                                               "Error: Updating user record - Open() failed"}));
  EXPECT_EQ(Users(), users);
  EXPECT_EQ(GetLe(Wall(), 2147, 4), 1u);
}

TEST_F(StoreOnelinerTest, WallThatCannotBeWrittenCreditsNobody) {
  Load(Writers());
  std::filesystem::remove(m_Dir.Path() / "QuilData.Dbf");
  std::filesystem::create_directory(m_Dir.Path() / "QuilData.Dbf");
  EXPECT_FALSE(Store("text", 7, 1, "Ann Example"));
  EXPECT_EQ(m_Lines, std::vector<std::string>{"Error: Writting oneliner to database failed"});
  EXPECT_EQ(Users(), Writers());
}

// The editor compacted the user file after the door took the caller's index: record 1 is Bob's
// now, and the caller (Ann) moved to record 2.
TEST_F(StoreOnelinerTest, FindsTheWriterAgainAfterACompaction) {
  Load(testkit::UserFile({{"Quillboard", ""},
                          {"Bob Writer", "", testkit::kNewUserRights, 9},
                          {"Ann Example", "", testkit::kNewUserRights, 4}}));
  EXPECT_TRUE(Store("moved", 7, 1, "ANN EXAMPLE", {2024, 1, 2}));
  const std::string users = Users();
  EXPECT_EQ(GetLe(users, UserRecordAt(1) + 92, 2), 9u);
  EXPECT_EQ(GetLe(users, UserRecordAt(2) + 92, 2), 5u);
  EXPECT_EQ(GetLe(Wall(), 4195 + 79, 4), 2u);  // the oneliner's writer
}

// The writer's record was taken at index 2; since then the editor removed the writer and
// compacted the file, so record 2 is somebody else's and the name is nobody's.
TEST(StoreOneliner, WriterGoneFromTheUserFileCreditsNobody) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes()));
  const std::string users = testkit::UserFile({{"Quillboard", "Quillboard"},
                                               {"Ann Example", "Annie", testkit::kNewUserRights, 3},
                                               {"Cy Newcomer", "Cy", testkit::kNewUserRights, 0}});
  ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", users));
  DoorCall call(dir.Path().string());
  ASSERT_TRUE(call.OnelinerDataFile.Initialise());
  ASSERT_TRUE(call.UserDataFile.Initialise());
  std::vector<std::string> lines;
  const WallLog log = [&](const std::string& line) { lines.push_back(line); };

  EXPECT_FALSE(StoreOneliner(call, "still mine", 7, 2, "Bob Writer", 0, DosDate{2024, 5, 6},
                             DosTime{}, false, log));
  const testkit::DataFile wall(dir.ReadFile("QuilData.Dbf"));
  EXPECT_EQ(wall.Text(0), "still mine");  // the oneliner is kept
  EXPECT_EQ(wall.Writer(0), -1);
  EXPECT_EQ(dir.ReadFile("QuilUser.Dbf"), users);  // Cy's count stays
  EXPECT_EQ(lines, (std::vector<std::string>{"Oneliner written to database",
                                             "Error: Updating user record - Open() failed"}));
}

}  // namespace
