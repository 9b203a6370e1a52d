#include "datastore/user_index_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

class UserIndexCheckTest : public testing::Test {
 protected:
  // Writes a fresh user file holding these names in order.
  void WriteUsers(const std::vector<std::string>& names) {
    std::vector<testkit::User> users;
    for (const std::string& name : names) {
      users.push_back({name, name});
    }
    ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", testkit::UserFile(users)));
  }

  testkit::ScratchDir m_Dir;
  const std::string m_Name = m_Dir.File("QuilUser.Dbf");
};

TEST_F(UserIndexCheckTest, FindsTheUserAgainAfterTheUsersWereRenumbered) {
  WriteUsers({"Quillboard", "Ann Smith", "Bob Jones", "Cy Twombly"});
  UserFile users(m_Name.c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  ASSERT_TRUE(users.Open(UserFile::kReadMode));
  ASSERT_TRUE(users.ReadHeader());
  users.Close();

  EXPECT_EQ(LocateUserRecord(users, 2, "Bob Jones"), 2);
  EXPECT_EQ(users.Current().Name(), "Bob Jones");
  EXPECT_EQ(LocateUserRecord(users, 2, "BOB JONES"), 2);

  // A compaction removed Ann: Bob is record 1 now, and record 2 is Cy.
  WriteUsers({"Quillboard", "Bob Jones", "Cy Twombly"});
  EXPECT_EQ(LocateUserRecord(users, 2, "Bob Jones"), 1);
  EXPECT_EQ(users.Current().Name(), "Bob Jones");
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
  UserFile users(m_Name.c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  ASSERT_TRUE(users.Open(UserFile::kReadWriteMode));
  ASSERT_TRUE(users.ReadHeader());
  EXPECT_EQ(LocateUserRecord(users, 0, "Ann Smith"), 1);
  EXPECT_TRUE(users.IsOpen());
  users.Close();
}

TEST_F(UserIndexCheckTest, MissingFileFindsNobody) {
  UserFile users(m_Name.c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  EXPECT_EQ(LocateUserRecord(users, 0, "Ann Smith"), -1);
  EXPECT_EQ(LocateUserRecord(users, 0, nullptr), -1);
}

}  // namespace
