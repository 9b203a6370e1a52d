#include "editor/compact_user_file.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

class CompactUserFileTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Dir = m_Scratch.Path();
    m_Names.data = (m_Dir / "QuilData.Dbf").string();
    m_Names.users = (m_Dir / "QuilUser.Dbf").string();
    m_Names.temp = (m_Dir / "QuilUser.Tmp").string();
    m_Names.old = (m_Dir / "QuilUser.Old").string();
  }

  void WriteUsers(const std::vector<std::string>& names) {
    UserFile file(m_Names.users.c_str(), 0);
    ASSERT_TRUE(file.Initialise());
    ASSERT_TRUE(file.Open(UserFile::kUpdateMode));
    for (const std::string& name : names) {
      file.Current().SetName(name.c_str());
      ASSERT_TRUE(file.AppendUser());
    }
    file.Close();
  }

  std::vector<std::string> ReadNames(const std::string& fileName) {
    UserFile file(fileName.c_str(), 0);
    std::vector<std::string> names;
    EXPECT_TRUE(file.Initialise());
    EXPECT_TRUE(file.Open(UserFile::kReadMode));
    EXPECT_TRUE(file.ReadHeader());
    for (std::int32_t i = 0; i < file.GetUserCount(); ++i) {
      EXPECT_TRUE(file.ReadUser(i));
      names.emplace_back(file.Current().Name());
    }
    file.Close();
    return names;
  }

  testkit::ScratchDir m_Scratch;
  std::filesystem::path m_Dir;
  EditorFileNames m_Names;
};

// Doors read the user file without the lock (the top table), so QuilUser.Dbf must be there at
// every moment of the compaction: it is replaced, never moved away or deleted first.
TEST_F(CompactUserFileTest, TheUserFileIsReplacedInOneStep) {
  WriteUsers({"Quillboard", "Ann", "Bob", "Cy"});
  ASSERT_TRUE(std::filesystem::exists(m_Names.users));
  EditorSession session(m_Names);
  ASSERT_TRUE(session.data.Initialise() && session.users.Initialise() && session.temp.Initialise());
  ASSERT_TRUE(session.ReserveMarks(4));
  session.SetMarked(2, true);

  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, m_Dir.c_str(), IN_MOVED_FROM | IN_DELETE), 0);
  ASSERT_TRUE(CompactUserFile(session));
  std::vector<std::string> gone;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0)
        gone.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);

  for (const std::string& name : gone)
    EXPECT_NE(name, "QuilUser.Dbf");
  EXPECT_EQ(ReadNames(m_Names.users), (std::vector<std::string>{"Quillboard", "Ann", "Cy"}));
  EXPECT_EQ(ReadNames(m_Names.old), (std::vector<std::string>{"Quillboard", "Ann", "Bob", "Cy"}));
  EXPECT_FALSE(std::filesystem::exists(m_Names.temp));
}

// With no door record in the file, every user can be marked; what remains is a user file of no
// users, which the door and the editor still open.
TEST_F(CompactUserFileTest, RemovingEveryUserLeavesAnEmptyUserFileOfRevisionTwo) {
  WriteUsers({"Ann", "Bob"});
  EditorSession session(m_Names);
  ASSERT_TRUE(session.data.Initialise() && session.users.Initialise() && session.temp.Initialise());
  ASSERT_TRUE(session.ReserveMarks(2));
  session.SetMarked(0, true);
  session.SetMarked(1, true);
  ASSERT_TRUE(CompactUserFile(session));
  EXPECT_EQ(ReadNames(m_Names.users), std::vector<std::string>{});
  EXPECT_EQ(std::filesystem::file_size(m_Names.users),
            static_cast<std::uintmax_t>(UserFile::kHeaderSize));
  UserFile file(m_Names.users.c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(file.Open(UserFile::kReadMode));
  ASSERT_TRUE(file.ReadHeader());
  EXPECT_EQ(file.GetRevision(), 2);
  EXPECT_EQ(file.GetUserCount(), 0);
  file.Close();
}

// A header that counts more records than the file holds: the records it counts beyond the end
// cannot be copied, whether they are marked or not, so the compaction refuses and leaves the
// user file, its backup and the wall as they were.
TEST_F(CompactUserFileTest, AUserFileCountingMissingRecordsIsNotCompacted) {
  const testkit::Bytes users =
      testkit::UserFileHeader(5) + testkit::UserRecord({"Quillboard", "Quillboard"}) +
      testkit::UserRecord({"Ann", "Ann"}) + testkit::UserRecord({"Bob", "Bob"});
  const testkit::Bytes wall =
      testkit::DataFile().Slot(0, "hello", 7, 2, 0).TotalMessages(0, 1).bytes();
  for (const std::vector<int>& marked : std::vector<std::vector<int>>{{1}, {1, 3, 4}}) {
    SCOPED_TRACE(testing::Message() << marked.size() << " marked");
    testkit::WriteBytes(m_Names.users, testkit::ToVector(users));
    testkit::WriteBytes(m_Names.data, testkit::ToVector(wall));
    EditorSession session(m_Names);
    ASSERT_TRUE(session.data.Initialise() && session.users.Initialise() &&
                session.temp.Initialise());
    ASSERT_TRUE(session.ReserveMarks(5));
    for (int record : marked)
      session.SetMarked(record, true);
    EXPECT_FALSE(CompactUserFile(session));
    EXPECT_EQ(testkit::ReadBytes(m_Names.users), testkit::ToVector(users));
    EXPECT_EQ(testkit::ReadBytes(m_Names.data), testkit::ToVector(wall));
    EXPECT_FALSE(std::filesystem::exists(m_Names.old));
    EXPECT_FALSE(std::filesystem::exists(m_Names.temp));
  }
}

}  // namespace
