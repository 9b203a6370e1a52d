// The updater's user conversion against the rule it stands for, kept here as the reference:
// every old record, in order, goes through FindOrAddUser(name, no handle, messages) on the new
// file, which rescans the file each time. Random revision 1 files, full of names that differ
// only in letter case, must come out byte for byte the same, and the wall's writers must name
// the same users.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/user_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t Get32(const Bytes& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

Bytes Header(std::size_t size, const std::string& title) {
  Bytes b(size, 0);
  std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  std::copy(text.begin(), text.end(), b.begin());
  b[80] = 0x1A;
  b[81] = 1;
  return b;
}

struct OldUser {
  std::string name;  // at most 40 bytes
  std::uint16_t messages;
};

// A revision 1 user file; count may claim more records than follow.
Bytes OldUserFile(const std::vector<OldUser>& users, std::uint32_t count) {
  Bytes b = Header(87, " Quillboard User File - Revision 1 ");
  Put32(b, 83, count);
  for (const OldUser& u : users) {
    Bytes r(43, 0);
    std::copy(u.name.begin(), u.name.end(), r.begin());
    r[41] = static_cast<std::uint8_t>(u.messages);
    r[42] = static_cast<std::uint8_t>(u.messages >> 8);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

// A revision 1 data file with 20 oneliners by the given writers.
Bytes OldDataFile(const std::vector<std::int32_t>& writers) {
  Bytes b = Header(1123, " Quillboard Data File - Revision 1 ");
  Put32(b, 99, static_cast<std::uint32_t>(writers.size()));
  for (std::size_t i = 0; i < writers.size(); ++i) {
    b[103 + 51 * i] = static_cast<std::uint8_t>('a' + i);
    Put32(b, 103 + 51 * i + 47, static_cast<std::uint32_t>(writers[i]));
  }
  return b;
}

// Names from a few letters in both cases, a code-page letter and a blank, so that many differ
// only in case, some are empty and some are full length.
std::string RandomName(std::mt19937& random) {
  static const char kLetters[] = {'a', 'A', 'z', 'Z', 'q', '\x82', ' '};
  int length = random() % 10 == 0 ? 40 : static_cast<int>(random() % 4);
  std::string name;
  for (int i = 0; i < length; ++i)
    name += kLetters[random() % sizeof kLetters];
  return name;
}

// The reference: the records as the old records read one by one (a failed read repeats the
// previous record and ends the pass), each through FindOrAddUser on the new file.
Bytes ReferenceUserFile(const ScratchDir& dir, const std::vector<OldUser>& present,
                        std::uint32_t count) {
  std::string name = dir.File("Reference.Tmp");
  UserFile out(name.c_str(), RecordFile::kWriteMode);
  EXPECT_TRUE(out.Initialise());
  EXPECT_TRUE(out.Open(-1));
  EXPECT_TRUE(out.WriteHeader());
  OldUser buffer{"", 0};
  for (std::uint32_t i = 0; i < count; ++i) {
    bool read = i < present.size();
    if (read)
      buffer = present[i];
    EXPECT_GE(out.FindOrAddUser(buffer.name.c_str(), nullptr, buffer.messages), 0);
    if (!read)
      break;
  }
  out.Close();
  return ReadBytes(name);
}

int RunUpdaterIn(const ScratchDir& dir) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Path().c_str()) != 0 || !freopen("/dev/null", "w", stdout))
      _exit(120);
    std::string program = std::string(QUILLBOARD_BIN_DIR) + "/quillboard-updater";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(122);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
}

}  // namespace

TEST(UpdaterConversion, SameUsersAndWritersAsAddingEachRecordByItsName) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    ScratchDir dir;
    std::vector<OldUser> users(random() % (round < 30 ? 60 : 400));
    for (OldUser& u : users)
      u = {RandomName(random), static_cast<std::uint16_t>(random())};
    // Every fourth file claims more records than it holds.
    std::uint32_t count = static_cast<std::uint32_t>(users.size()) + (round % 4 == 3 ? 5 : 0);
    std::vector<std::int32_t> writers(20);
    for (std::int32_t& w : writers)
      w = static_cast<std::int32_t>(random() % (users.size() + 6)) - 3;
    WriteBytes(dir.File("QuilUser.Dbf"), OldUserFile(users, count));
    WriteBytes(dir.File("QuilData.Dbf"), OldDataFile(writers));

    const Bytes expected = ReferenceUserFile(dir, users, count);
    ASSERT_EQ(RunUpdaterIn(dir), 0) << "round " << round;
    const Bytes converted = ReadBytes(dir.File("QuilUser.Dbf"));
    ASSERT_EQ(converted, expected) << "round " << round;

    // Each writer is the converted record that FindUser gives for the old writer's name.
    UserFile check(dir.File("QuilUser.Dbf").c_str(), RecordFile::kReadMode);
    ASSERT_TRUE(check.Initialise() && check.Open(-1) && check.ReadHeader());
    const Bytes wall = ReadBytes(dir.File("QuilData.Dbf"));
    for (int slot = 0; slot < 20; ++slot) {
      const std::int32_t old = writers[static_cast<std::size_t>(slot)];
      // The pass reads records 0 to count - 1 and stops after the first that is missing, whose
      // read leaves the last record read (or zeros) in the buffer.
      const std::size_t read = std::min<std::size_t>(count, users.size() + 1);
      std::int32_t want = -1;
      if (old >= 0 && static_cast<std::size_t>(old) < read) {
        const std::size_t at = static_cast<std::size_t>(old);
        const std::string name = at < users.size() ? users[at].name
                                 : users.empty()   ? std::string()
                                                   : users.back().name;
        want = check.FindUser(name.c_str());
      }
      EXPECT_EQ(Get32(wall, 4195 + 93 * static_cast<std::size_t>(slot) + 79), want)
          << "round " << round << " slot " << slot;
    }
  }
}
