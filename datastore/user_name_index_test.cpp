#include "datastore/user_name_index.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "datastore/data_store_lock.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::ScratchDir;

// Names that clash: the same but for the letters' case (also beside a byte above 0x7F), 40
// characters, too long to be stored, empty.
const std::vector<std::string> kPool = {"Ann",
                                        "ANN",
                                        "ann",
                                        "Bob",
                                        "bOB",
                                        "Ren\x82",
                                        "REN\x82",
                                        std::string(40, 'q'),
                                        std::string(40, 'Q'),
                                        std::string(41, 'q'),
                                        "",
                                        "Eve",
                                        "eve",
                                        "Zed"};

// Bytes written over part of a file through a descriptor of its own, which no UserFile counts
// among its writes: as another process would write them.
void WriteBehindTheBack(const std::string& path, std::size_t offset, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The same from another process, as another node would.
void WriteFromAnotherProcess(const std::string& path, std::size_t offset,
                             const std::string& bytes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    const bool written =
        fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                       static_cast<ssize_t>(bytes.size());
    ::_exit(written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// One user file looked up through a UserNameIndex, its twin through FindOrAddUser alone; every
// other change is made to both the same way.
class UserNameIndexTest : public ::testing::Test {
 protected:
  std::string Fast() const { return fastDir.File("QuilUser.Dbf"); }
  std::string Plain() const { return plainDir.File("QuilUser.Dbf"); }

  void Begin(const std::string& bytes) {
    ASSERT_TRUE(fastDir.WriteFile("QuilUser.Dbf", bytes));
    ASSERT_TRUE(plainDir.WriteFile("QuilUser.Dbf", bytes));
    ASSERT_TRUE(fast.Initialise());
    ASSERT_TRUE(plain.Initialise());
    index = std::make_unique<UserNameIndex>(fast);
  }

  // Looks name up both ways; when credit is set, the writer found is credited as the league's
  // store does it, in the same hold of the lock and without a UserFile write.
  void Lookup(const std::string& name, bool credit = false) {
    std::int32_t found = -1;
    {
      DataStoreLock lock(Fast());
      found = index->FindOrAddUser(name.c_str(), nullptr, 3);
      if (credit && found >= 0) {
        Credit(fast, Fast(), found);
        index->KeepAfterOwnWrites();
      }
    }
    const std::int32_t wanted = plain.FindOrAddUser(name.c_str(), nullptr, 3);
    if (credit && wanted >= 0)
      Credit(plain, Plain(), wanted);
    ASSERT_EQ(found, wanted) << "\"" << name << "\"";
    if (found >= 0) {
      ASSERT_EQ(std::string(fast.Record(), fast.Record() + UserFile::kRecordSize),
                std::string(plain.Record(), plain.Record() + UserFile::kRecordSize));
      ASSERT_EQ(fast.GetUserCount(), plain.GetUserCount());
    }
    ASSERT_EQ(testkit::ReadWholeFile(Fast()), testkit::ReadWholeFile(Plain()));
  }

  static void Credit(UserFile& users, const std::string& path, std::int32_t writer) {
    if (!users.Open(RecordFile::kReadMode))
      return;
    const bool read = users.ReadUser(writer);
    users.Close();
    if (!read)
      return;
    users.Current().IncrementMessages();
    const std::vector<std::uint8_t> record = users.SealUser();
    WriteBehindTheBack(path, static_cast<std::size_t>(UserFile::RecordOffset(writer)),
                       std::string(record.begin(), record.end()));
  }

  // Another node's UserFile in this process: a record written with another name, or a user
  // added.
  static void Rename(const std::string& path, std::int32_t at, const std::string& name) {
    UserFile other(path.c_str(), 0);
    ASSERT_TRUE(other.Initialise());
    ASSERT_TRUE(other.Open(RecordFile::kReadWriteMode));
    other.Current().Clear();
    other.Current().SetName(name.c_str());
    other.WriteUser(at);
    other.Close();
  }
  static void Add(const std::string& path, const std::string& name) {
    UserFile other(path.c_str(), 0);
    ASSERT_TRUE(other.Initialise());
    other.FindOrAddUser(name.c_str(), nullptr, 0);
  }

  // The editor's compaction: a new file, without the records dropped, renamed over the old.
  static void Compact(const std::string& path, const std::vector<bool>& dropped) {
    const std::string old = testkit::ReadWholeFile(path);
    std::string records;
    for (std::size_t i = 0; testkit::UserRecordAt(static_cast<int>(i + 1)) <= old.size(); ++i) {
      if (i >= dropped.size() || !dropped[i])
        records += old.substr(testkit::UserRecordAt(static_cast<int>(i)), testkit::kUserRecordSize);
    }
    const std::int32_t count = static_cast<std::int32_t>(records.size() / testkit::kUserRecordSize);
    DataStoreLock lock(path);
    ASSERT_TRUE(testkit::WriteBytes(path + ".new",
                                    testkit::ToVector(testkit::UserFileHeader(count) + records)));
    std::filesystem::rename(path + ".new", path);
  }

  ScratchDir fastDir, plainDir;
  UserFile fast{Fast().c_str(), 0};
  UserFile plain{Plain().c_str(), 0};
  std::unique_ptr<UserNameIndex> index;
};

}  // namespace

TEST_F(UserNameIndexTest, AnotherNodesNewUserIsFoundNotAddedTwice) {
  Begin(testkit::UserFile({{"Quillboard", "Quillboard"}, {"Ann", "Ann"}}));
  Lookup("ann");
  Lookup("Bob", true);
  Add(Fast(), "Carol");
  Add(Plain(), "Carol");
  Lookup("CAROL");
  EXPECT_EQ(plain.GetUserCount(), 4);
}

TEST_F(UserNameIndexTest, TheFirstOfTwoNamesDifferingInCaseIsFound) {
  Begin(testkit::UserFile({{"Quillboard", "Quillboard"}, {"Bob", "Bob"}, {"BOB", "BOB"}}));
  for (const char* name : {"bob", "BOB", "Bob"})
    Lookup(name);
  // The first one's record renamed by another process: the second is found from then on.
  WriteFromAnotherProcess(Fast(), testkit::UserRecordAt(1), testkit::UserRecord({"Ann", "Ann"}));
  WriteFromAnotherProcess(Plain(), testkit::UserRecordAt(1), testkit::UserRecord({"Ann", "Ann"}));
  Lookup("bob");
  Lookup("ann");
}

// Random files (damaged records, clashing names, a header that claims more than there is, a cut
// record) and random runs of lookups, credits and changes by others between them.
TEST_F(UserNameIndexTest, AgreesWithFindOrAddUserWhateverHappensBetweenLookups) {
  std::mt19937 random(29);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<testkit::User> users;
    const std::size_t records = pick(round % 13 == 0 ? 700 : 40);
    for (std::size_t i = 0; i < records; ++i) {
      const std::string name =
          pick(3) == 0 ? kPool[pick(kPool.size())] : "Caller " + std::to_string(pick(30));
      users.push_back({name, name});
    }
    std::string bytes = testkit::UserFile(users);
    for (std::size_t i = 0; i < records; ++i) {
      if (pick(6) == 0)
        bytes[testkit::UserRecordAt(static_cast<int>(i)) + pick(114)] ^= 0x21;
    }
    if (pick(8) == 0)
      bytes[83] = static_cast<char>(bytes[83] + 1);
    if (pick(8) == 0 && records > 0)
      bytes.resize(bytes.size() - 1 - pick(113));
    Begin(bytes);

    for (int step = 0; step < 30; ++step) {
      const std::string name =
          pick(2) == 0 ? kPool[pick(kPool.size())] : "Caller " + std::to_string(pick(40));
      const std::int32_t count = plain.GetUserCount();
      const std::int32_t at = count > 0 ? static_cast<std::int32_t>(pick(count)) : 0;
      switch (pick(10)) {
        case 0:
          Rename(Fast(), at, name);
          Rename(Plain(), at, name);
          break;
        case 1:
          Add(Fast(), name);
          Add(Plain(), name);
          break;
        case 2: {
          // A record damaged or mended behind the door's back.
          const std::string record =
              pick(2) == 0 ? std::string(1, '\x7f') : testkit::UserRecord({name, name});
          const std::size_t offset =
              testkit::UserRecordAt(at) + (record.size() == 1 ? pick(114) : 0);
          WriteBehindTheBack(Fast(), offset, record);
          WriteBehindTheBack(Plain(), offset, record);
          break;
        }
        case 3:
          if (pick(3) == 0) {
            std::vector<bool> dropped(static_cast<std::size_t>(std::max(count, 0)));
            for (std::size_t i = 0; i < dropped.size(); ++i)
              dropped[i] = pick(3) == 0;
            Compact(Fast(), dropped);
            Compact(Plain(), dropped);
            break;
          }
          [[fallthrough]];
        default:
          Lookup(name, pick(2) == 0);
          break;
      }
      if (HasFatalFailure())
        return;
      Lookup(kPool[pick(kPool.size())], pick(2) == 0);
      if (HasFatalFailure())
        return;
    }
  }
}

namespace {

// The index a search of the file as it is now gives, through a UserFile of its own.
std::int32_t FindNow(const std::string& path, const std::string& name) {
  UserFile now(path.c_str(), 0);
  if (!now.Initialise() || !now.Open(RecordFile::kReadMode) || !now.ReadHeader())
    return -1;
  const std::int32_t index = now.FindUser(name.c_str());
  now.Close();
  return index;
}

// A process that looks names up through one index and, in the same hold of the lock, checks
// each answer against a fresh search (a user added twice would be found at the first index).
// Its exit status counts the answers that disagreed.
int LookUpAndCheck(const std::string& path, unsigned seed) {
  std::mt19937 random(seed);
  UserFile users(path.c_str(), 0);
  if (!users.Initialise())
    return 100;
  UserNameIndex index(users);
  int wrong = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string name = kPool[random() % 9];  // names that can be found
    DataStoreLock lock(path);
    const std::int32_t found = index.FindOrAddUser(name.c_str(), nullptr, 0);
    if (found != FindNow(path, name))
      ++wrong;
  }
  return std::min(wrong, 99);
}

// Another node and the editor: records renamed in place, users added, compactions.
int ChangeUsers(const std::string& path, unsigned seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < 300; ++i) {
    const std::string name = kPool[random() % 9];  // names that can be found
    DataStoreLock lock(path);
    UserFile other(path.c_str(), 0);
    if (!other.Initialise() || !other.Open(RecordFile::kReadWriteMode) || !other.ReadHeader())
      return 100;
    const std::int32_t count = other.GetUserCount();
    const unsigned kind = random() % 10;  // mostly renames, which leave the count as it was
    if (kind < 8) {
      other.Current().Clear();
      other.Current().SetName(name.c_str());
      other.WriteUser(static_cast<std::int32_t>(random() % count));
      other.Close();
    } else if (kind == 8) {
      other.Close();
      other.FindOrAddUser(("Caller " + std::to_string(random() % 1000)).c_str(), nullptr, 0);
    } else {
      // One user removed: those after it move up by one.
      other.Close();
      const std::string old = testkit::ReadWholeFile(path);
      const std::int32_t gone = static_cast<std::int32_t>(random() % count);
      const std::string fresh =
          testkit::UserFileHeader(count - 1) +
          old.substr(testkit::UserRecordAt(0), gone * testkit::kUserRecordSize) +
          old.substr(testkit::UserRecordAt(gone + 1));
      if (!testkit::WriteBytes(path + ".new", testkit::ToVector(fresh)))
        return 100;
      std::filesystem::rename(path + ".new", path);
    }
  }
  return 0;
}

}  // namespace

TEST_F(UserNameIndexTest, AgreesWithTheFileWhileOtherProcessesChangeIt) {
  std::vector<testkit::User> users;
  for (int i = 0; i < 700; ++i) {
    // The names looked up stand late, so that most renames give an earlier record their name.
    const std::string name = i >= 600 && i % 7 == 0 ? kPool[i % 10] : "Caller " + std::to_string(i);
    users.push_back({name, name});
  }
  ASSERT_TRUE(fastDir.WriteFile("QuilUser.Dbf", testkit::UserFile(users)));
  std::vector<pid_t> children;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      ::_exit(seed == 4 ? ChangeUsers(Fast(), seed) : LookUpAndCheck(Fast(), seed));
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "answers that disagreed, or 100: could not run";
  }
}
