#include "datastore/user_index_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class UserIndexCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/user-index-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    name_ = (dir_ / "QuilUser.Dbf").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a fresh user file holding these names in order.
  void WriteUsers(const std::vector<std::string>& names) {
    std::filesystem::remove(name_);
    UserFile file(name_.c_str(), 0);
    ASSERT_TRUE(file.Initialise());
    ASSERT_TRUE(file.Open(UserFile::kUpdateMode));
    for (const std::string& name : names) {
      file.SetName(name.c_str());
      file.SetHandle(name.c_str());
      ASSERT_TRUE(file.AppendUser());
    }
    file.Close();
  }

  std::filesystem::path dir_;
  std::string name_;
};

TEST_F(UserIndexCheckTest, FindsTheUserAgainAfterTheUsersWereRenumbered) {
  WriteUsers({"Quillboard", "Ann Smith", "Bob Jones", "Cy Twombly"});
  UserFile users(name_.c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  ASSERT_TRUE(users.Open(UserFile::kReadMode));
  ASSERT_TRUE(users.ReadHeader());
  users.Close();

  EXPECT_EQ(LocateUserRecord(users, 2, "Bob Jones"), 2);
  EXPECT_EQ(users.GetName(), "Bob Jones");
  EXPECT_EQ(LocateUserRecord(users, 2, "BOB JONES"), 2);

  // A compaction removed Ann: Bob is record 1 now, and record 2 is Cy.
  WriteUsers({"Quillboard", "Bob Jones", "Cy Twombly"});
  EXPECT_EQ(LocateUserRecord(users, 2, "Bob Jones"), 1);
  EXPECT_EQ(users.GetName(), "Bob Jones");
  EXPECT_EQ(LocateUserRecord(users, 1, "Ann Smith"), -1);
  EXPECT_FALSE(users.IsOpen());
  // The header copy of the caller is left as it was.
  EXPECT_EQ(users.GetUserCount(), 4);

  // Users added by another node after the header copy was read are found too.
  WriteUsers({"Quillboard", "Cy Twombly", "Dee Dee", "Bob Jones", "Eve Online", "Fay Wray"});
  EXPECT_EQ(LocateUserRecord(users, 1, "Fay Wray"), 5);
  EXPECT_EQ(LocateUserRecord(users, -1, "Bob Jones"), 3);
}

TEST_F(UserIndexCheckTest, KeepsAnOpenFileOpen) {
  WriteUsers({"Quillboard", "Ann Smith"});
  UserFile users(name_.c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  ASSERT_TRUE(users.Open(UserFile::kReadWriteMode));
  ASSERT_TRUE(users.ReadHeader());
  EXPECT_EQ(LocateUserRecord(users, 0, "Ann Smith"), 1);
  EXPECT_TRUE(users.IsOpen());
  users.Close();
}

TEST_F(UserIndexCheckTest, MissingFileFindsNobody) {
  UserFile users(name_.c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  EXPECT_EQ(LocateUserRecord(users, 0, "Ann Smith"), -1);
  EXPECT_EQ(LocateUserRecord(users, 0, nullptr), -1);
}

}  // namespace
