#include "editor/compact_user_file.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datastore/data_store_lock.h"
#include "datastore/fault_file_system.h"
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

  // Four users, Bob to go; a wall naming Cy and Bob, so that the wall is renumbered too.
  void LayFilesWithBobMarked() {
    std::filesystem::remove(m_Names.old);
    std::filesystem::remove(m_Names.users);
    WriteUsers({"Quillboard", "Ann", "Bob", "Cy"});
    ASSERT_TRUE(m_Scratch.WriteFile("QuilData.Dbf", testkit::DataFile()
                                                        .TotalMessages(0, 2)
                                                        .Slot(0, "by Cy", 7, 3, 0)
                                                        .Slot(1, "by Bob", 7, 2, 0)
                                                        .bytes()));
  }

  bool CompactWithBobMarked() {
    EditorSession session(m_Names);
    if (!session.data.Initialise() || !session.users.Initialise() || !session.temp.Initialise() ||
        !session.ReserveMarks(4))
      return false;
    session.SetMarked(2, true);
    return CompactUserFile(session);
  }

  // The compaction in a child process on a FaultFileSystem: 10 when it said done, 11 when not,
  // or the crash status.
  int CompactInAChild(const std::function<void(FaultFileSystem&)>& arrange) {
    const pid_t child = fork();
    if (child == 0) {
      FaultFileSystem fs;
      arrange(fs);
      _exit(CompactWithBobMarked() ? 10 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the next lock taker finds: 0 for the pair before, 1 for the compacted pair, -1 for a mix.
  int PairAfterTheNextLockTaker() {
    { DataStoreLock next(m_Names.users); }
    const std::vector<std::string> users = ReadNames(m_Names.users);
    const testkit::DataFile wall(m_Scratch.ReadFile("QuilData.Dbf"));
    if (users == std::vector<std::string>{"Quillboard", "Ann", "Bob", "Cy"} &&
        wall.Writer(0) == 3 && wall.Writer(1) == 2)
      return 0;
    if (users == std::vector<std::string>{"Quillboard", "Ann", "Cy"} && wall.Writer(0) == 2 &&
        wall.Writer(1) == -1)
      return 1;
    return -1;
  }

  void ExpectNoTemporaryFile() {
    for (const char* gone : {"QuilUser.Tmp", "QuilData.Stp"})
      EXPECT_FALSE(m_Scratch.Exists(gone)) << gone;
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

class CompactUserFileFaults : public CompactUserFileTest {};

// Killed before each call of its step in turn: the next lock taker finds the files before or
// after the compaction, and neither temporary file (the prepared records name them).
TEST_F(CompactUserFileFaults, KilledAtEveryCallLeavesOnePairAndNoTemporaryFile) {
  LayFilesWithBobMarked();
  int calls = 0;
  {
    FaultFileSystem fs;
    ASSERT_TRUE(CompactWithBobMarked());
    for (FaultFileSystem::Call kind : FaultFileSystem::kEveryCall)
      calls += fs.CountOf(kind);
  }
  ASSERT_EQ(PairAfterTheNextLockTaker(), 1);
  int compacted = 0;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    LayFilesWithBobMarked();
    EXPECT_EQ(CompactInAChild([n](FaultFileSystem& fs) { fs.CrashAtCall(n, false); }),
              FaultFileSystem::kCrashStatus);
    const int pair = PairAfterTheNextLockTaker();
    EXPECT_NE(pair, -1);
    compacted += pair == 1;
    ExpectNoTemporaryFile();
  }
  EXPECT_GT(compacted, 0);
}

// A prepared record that cannot be written, the first (the user file) or the second (the
// wall): the compaction says so and changes nothing.
TEST_F(CompactUserFileFaults, PreparedRecordThatCannotBeWrittenChangesNothing) {
  for (int n : {1, 2}) {
    SCOPED_TRACE("record write " + std::to_string(n) + " fails");
    LayFilesWithBobMarked();
    EXPECT_EQ(CompactInAChild([n](FaultFileSystem& fs) {
                fs.FailCall(FaultFileSystem::Call::kWriteAt, n, EIO);
              }),
              11);
    EXPECT_EQ(PairAfterTheNextLockTaker(), 0);
    ExpectNoTemporaryFile();
  }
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
