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
    wall_.Slot(0, "On the wall", 2, 1, 0).UsesToday(4);
    users_ = testkit::UserFile({{"Quillboard", ""}, {"Ann Writer", "Ann"}});
  }
  bool Load() {
    DoorCall call(dir_.Path().string());
    const bool loaded = LoadDataFilesWithoutCaller(
        call, [this](const std::string& line) { lines_.push_back(line); });
    if (loaded) {
      usesToday_ = call.OnelinerDataFile.GetUsesToday();
      userCount_ = call.UserDataFile.GetUserCount();
    }
    return loaded;
  }

  testkit::ScratchDir dir_;
  testkit::DataFile wall_;
  Bytes users_;
  std::vector<std::string> lines_;
  std::int32_t usesToday_ = -1;
  std::int32_t userCount_ = -1;
};

TEST_F(DataFilesWithoutCaller, ReadsBothFilesAndCountsNothing) {
  ASSERT_TRUE(dir_.WriteFile("QUILDATA.DBF", wall_.bytes()));
  ASSERT_TRUE(dir_.WriteFile("QuilUser.Dbf", users_));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(usesToday_, 4);
  EXPECT_EQ(userCount_, 2);
  EXPECT_EQ(dir_.ReadFile("QUILDATA.DBF"), wall_.bytes());
  EXPECT_EQ(dir_.ReadFile("QuilUser.Dbf"), users_);
}

TEST_F(DataFilesWithoutCaller, MissingFilesAreLeftToTheFirstStore) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(userCount_, 0);
  EXPECT_FALSE(fs::exists(dir_.Path() / "QuilData.Dbf"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "QuilUser.Dbf"));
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
      {"the wall is a folder", "", users_,
       "Error: Reading quildata.dbf failed - the file is kept as it is"},
      {"an old user file", wall_.bytes(), testkit::UserFile({{"Quillboard", ""}}, 1),
       "Error: quiluser.dbf is of another revision - the file is kept as it is (run "
       "quillboard-updater)"},
      {"a user file shorter than its header", wall_.bytes(),
       users_.substr(0, testkit::kUserHeaderSize - 1),
       "Error: Reading quiluser.dbf failed - the file is kept as it is"},
      {"a user file too short for its revision", wall_.bytes(), users_.substr(0, 50),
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
