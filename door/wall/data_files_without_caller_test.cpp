#include "door/wall/data_files_without_caller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testkit::Bytes;

class DataFilesWithoutCaller : public testing::Test {
 protected:
  void SetUp() override {
    m_Wall.Slot(0, "On the wall", 2, 1, 0).UsesToday(4);
    m_Users = testkit::UserFile({{"Quillboard", ""}, {"Ann Writer", "Ann"}});
  }
  bool Load() {
    DoorCall call(m_Dir.Path().string());
    const bool loaded = LoadDataFilesWithoutCaller(
        call, [this](const std::string& line) { m_Lines.push_back(line); });
    if (loaded) {
      m_UsesToday = call.OnelinerDataFile.GetUsesToday();
      m_UserCount = call.UserDataFile.GetUserCount();
    }
    return loaded;
  }

  testkit::ScratchDir m_Dir;
  testkit::DataFile m_Wall;
  Bytes m_Users;
  std::vector<std::string> m_Lines;
  std::int32_t m_UsesToday = -1;
  std::int32_t m_UserCount = -1;
};

TEST_F(DataFilesWithoutCaller, ReadsBothFilesAndCountsNothing) {
  ASSERT_TRUE(m_Dir.WriteFile("QUILDATA.DBF", m_Wall.bytes()));
  ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", m_Users));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(m_Lines.empty());
  EXPECT_EQ(m_UsesToday, 4);
  EXPECT_EQ(m_UserCount, 2);
  EXPECT_EQ(m_Dir.ReadFile("QUILDATA.DBF"), m_Wall.bytes());
  EXPECT_EQ(m_Dir.ReadFile("QuilUser.Dbf"), m_Users);
}

TEST_F(DataFilesWithoutCaller, MissingFilesAreLeftToTheFirstStore) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(m_Lines.empty());
  EXPECT_EQ(m_UserCount, 0);
  EXPECT_FALSE(fs::exists(m_Dir.Path() / "QuilData.Dbf"));
  EXPECT_FALSE(fs::exists(m_Dir.Path() / "QuilUser.Dbf"));
}

// Unlike a start for a caller, nothing is deleted: a file of another revision and one shorter
// than its header are kept for the sysop and the updater, and the run stops.
TEST_F(DataFilesWithoutCaller, FilesThatCannotBeHadAreKept) {
  struct Case {
    const char* name;
    Bytes wall;  // empty: a folder in its place
    Bytes users;
    const char* line;
  };
  const Case cases[] = {
      {"the wall is a folder", "", m_Users,
       "Error: Reading quildata.dbf failed - the file is kept as it is"},
      {"an old user file", m_Wall.bytes(), testkit::UserFile({{"Quillboard", ""}}, 1),
       "Error: quiluser.dbf is of another revision - the file is kept as it is (run "
       "quillboard-updater)"},
      {"a user file shorter than its header", m_Wall.bytes(),
       m_Users.substr(0, testkit::kUserHeaderSize - 1),
       "Error: Reading quiluser.dbf failed - the file is kept as it is"},
      {"a user file too short for its revision", m_Wall.bytes(), m_Users.substr(0, 50),
       "Error: Reading quiluser.dbf failed - the file is kept as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScratchDir dir;
    if (c.wall.empty()) {
      fs::create_directory(dir.Path() / "QuilData.Dbf");
    } else {
      ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", c.wall));
    }
    ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", c.users));
    DoorCall call(dir.Path().string());
    std::vector<std::string> lines;
    EXPECT_FALSE(LoadDataFilesWithoutCaller(
        call, [&lines](const std::string& line) { lines.push_back(line); }));
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_EQ(dir.ReadFile("QuilUser.Dbf"), c.users);
    if (!c.wall.empty()) {
      EXPECT_EQ(dir.ReadFile("QuilData.Dbf"), c.wall);
    }
  }
}

}  // namespace
