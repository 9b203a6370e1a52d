// Several nodes at once: two processes add oneliners and users to the same files while a third
// reads them in a loop.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::FileExists;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

constexpr int kEach = 200;

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

int Writer(const ScratchDir& dir, int node) {
  OnelinerFile data(dir.File("QuilData.Dbf").c_str(), 0);
  UserFile users(dir.File("QuilUser.Dbf").c_str(), 0);
  if (!data.Initialise() || !users.Initialise())
    return 1;
  for (int i = 0; i < kEach; ++i) {
    std::string name = "Node " + std::to_string(node) + " caller " + std::to_string(i);
    std::int32_t index = users.FindOrAddUser(name.c_str(), nullptr, 0);
    if (index < 0)
      return 2;
    if (!data.AddOneliner(name.c_str(), 7, index, 0, DosDate{1996, 1, 1}, DosTime{}, false))
      return 3;
  }
  return 0;
}

// Exit status 0 when every look saw whole files: the data file at 8845 bytes with its header,
// a total that never went back, and a user count whose records are all on disk and check.
int Reader(const ScratchDir& dir) {
  std::uint32_t lastTotal = 0;
  int looks = 0;
  while (!FileExists(dir.File("stop")) || looks < 10) {
    ++looks;
    std::vector<std::uint8_t> data = ReadBytes(dir.File("QuilData.Dbf"));
    if (data.size() != 8845 || data[80] != 0x1A || data[81] != 2 || data[82] != 0)
      return 1;
    std::uint32_t total = U32(data, 2147);
    if (total < lastTotal)
      return 2;
    lastTotal = total;
    std::vector<std::uint8_t> users = ReadBytes(dir.File("QuilUser.Dbf"));
    if (users.size() < 87)
      return 3;
    std::uint32_t count = U32(users, 83);
    if (users.size() < 87 + 114 * static_cast<std::size_t>(count))
      return 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view record(reinterpret_cast<const char*>(users.data()) + 87 + 114 * i,
                                    114);
      if (testkit::Crc32Of(record) != testkit::kCrc32Residue)
        return 5;
    }
  }
  return 0;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
}

}  // namespace

TEST(ConcurrentNodes, TwoWritersLoseNothingAndAReaderSeesWholeFiles) {
  ScratchDir dir;
  // The files as a door's first start leaves them: the door's own user, one oneliner.
  OnelinerFile data(dir.File("QuilData.Dbf").c_str(), 0);
  UserFile users(dir.File("QuilUser.Dbf").c_str(), 0);
  ASSERT_TRUE(data.Initialise());
  ASSERT_TRUE(users.Initialise());
  ASSERT_EQ(users.FindOrAddUser("Quillboard", nullptr, 0), 0);
  ASSERT_TRUE(data.AddOneliner("first", 7, 0, 0, DosDate{1996, 1, 1}, DosTime{}, false));

  pid_t reader = fork();
  if (reader == 0)
    _exit(Reader(dir));
  pid_t writers[2];
  for (int node = 0; node < 2; ++node) {
    writers[node] = fork();
    if (writers[node] == 0)
      _exit(Writer(dir, node + 1));
  }
  EXPECT_EQ(Wait(writers[0]), 0);
  EXPECT_EQ(Wait(writers[1]), 0);
  WriteBytes(dir.File("stop"), {});
  EXPECT_EQ(Wait(reader), 0);

  UserFile after(dir.File("QuilUser.Dbf").c_str(), 0);
  ASSERT_TRUE(after.Initialise());
  ASSERT_TRUE(after.Open(RecordFile::kReadMode));
  ASSERT_TRUE(after.ReadHeader());
  EXPECT_EQ(after.GetUserCount(), 1 + 2 * kEach);
  for (int node = 1; node <= 2; ++node) {
    for (int i = 0; i < kEach; ++i) {
      std::string name = "Node " + std::to_string(node) + " caller " + std::to_string(i);
      EXPECT_GT(after.FindUser(name.c_str()), 0) << name;
    }
  }
  after.Close();
  ASSERT_TRUE(data.Open(RecordFile::kReadMode));
  ASSERT_TRUE(data.ReadContents());
  data.Close();
  EXPECT_EQ(data.GetTotalMessages(0), 1 + 2 * kEach);
  EXPECT_EQ(data.GetTodayMessages(), 1 + 2 * kEach);
  // The newest oneliners name the users their writers were given.
  for (int slot = 0; slot < 50; ++slot) {
    ASSERT_TRUE(after.Open(RecordFile::kReadMode));
    ASSERT_TRUE(after.ReadUser(data.GetWriter(slot)));
    after.Close();
    EXPECT_EQ(after.Current().Name(), data.GetText(slot));
  }
}
