// The updater's replacement under a file system that fails a chosen call or ends the process at
// one (datastore/fault_file_system.h), run in a child process in a folder of revision 1 files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

#include "console/text/local_console.h"
#include "datastore/data_store_lock.h"
#include "datastore/fault_file_system.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "updater/updater.h"

using testkit::Bytes;
using testkit::ScratchDir;

namespace {

// Revision 1: the data file of 1123 bytes with one oneliner by user 1, the user file of two.
Bytes OldDataFile() {
  Bytes data = testkit::RevisionHeader(" Quillboard Data File - Revision 1 ", 1);
  data.resize(1123, '\0');
  testkit::PutLe(data, 99, 1, 4);  // oneliners written
  data.replace(103, 8, "old line");
  testkit::PutLe(data, 103 + 47, 1, 4);
  return data;
}

Bytes OldUserFile() {
  Bytes users = testkit::RevisionHeader(testkit::UserFileTitle(1), 1);
  users.resize(87, '\0');
  testkit::PutLe(users, 83, 2, 4);
  for (const char* name : {"Quillboard", "Alice"}) {
    Bytes record(43, '\0');
    record.replace(0, std::string(name).size(), name);
    record[41] = 1;
    users += record;
  }
  return users;
}

class UpdaterFaults : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", OldDataFile()));
    ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", OldUserFile()));
  }

  // The updater in a child process in dir, its output into output; its exit status, or with
  // countCalls, how many calls it made (200 when it failed).
  int RunInAChild(const std::function<void(FaultFileSystem&)>& arrange, bool countCalls = false) {
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(output.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || chdir(dir.Path().c_str()) != 0)
        _exit(100);
      FaultFileSystem fs;
      arrange(fs);
      LocalConsole console(out, LocalConsole::Output::kPlain);
      const int status = RunUpdater(console);
      int calls = 0;
      for (FaultFileSystem::Call kind : FaultFileSystem::kEveryCall)
        calls += fs.CountOf(kind);
      _exit(!countCalls ? status : status == 0 ? std::min(calls, 199) : 200);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the next lock taker finds: 1 for the old pair, 2 for the converted one, -1 for a mix.
  int RevisionOfThePair() {
    { DataStoreLock next(dir.File("QuilData.Dbf")); }
    const Bytes data = dir.ReadFile("QuilData.Dbf"), users = dir.ReadFile("QuilUser.Dbf");
    if (data == OldDataFile() && users == OldUserFile())
      return 1;
    if (data.size() == 8845 && testkit::GetLe(data, 81, 2) == 2 &&
        testkit::GetLe(users, 81, 2) == 2 && testkit::UserCount(users) == 2 &&
        dir.ReadFile("QuilData.Old") == OldDataFile() &&
        dir.ReadFile("QuilUser.Old") == OldUserFile())
      return 2;
    return -1;
  }

  ScratchDir dir, output;
};

// Killed before each call of the replacement in turn: the next lock taker finds the revision 1
// pair or the converted pair, and no converted file left behind (which is what the prepared
// record is for).
TEST_F(UpdaterFaults, KilledAtEveryCallLeavesOnePairAndNoTemporaryFile) {
  // How many calls one whole run makes: the child's status says it.
  const int calls = RunInAChild([](FaultFileSystem&) {}, true);
  ASSERT_LT(calls, 200);
  ASSERT_GT(calls, 4);
  int converted = 0;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    SetUp();
    for (const char* gone : {"QuilData.Old", "QuilUser.Old"})
      std::remove(dir.File(gone).c_str());
    const int status = RunInAChild([n](FaultFileSystem& fs) { fs.CrashAtCall(n, false); });
    EXPECT_EQ(status, FaultFileSystem::kCrashStatus);
    const int revision = RevisionOfThePair();
    EXPECT_NE(revision, -1);
    converted += revision == 2;
    for (const char* gone : {"QuilData.Tmp", "QuilUser.Tmp"})
      EXPECT_FALSE(dir.Exists(gone)) << gone;
  }
  EXPECT_GT(converted, 0);
}

// A lock file that cannot take the prepared record: the converted files are not put in place
// (a kill could not have been undone); they wait beside the old ones, as the run says.
TEST_F(UpdaterFaults, PreparedRecordThatCannotBeWrittenReplacesNothing) {
  const int status = RunInAChild(
      [](FaultFileSystem& fs) { fs.FailCall(FaultFileSystem::Call::kWriteAt, 1, EIO); });
  EXPECT_EQ(status, kCannotReplace);
  EXPECT_NE(output.ReadFile("out").find("Error: QuilUser.Dbf was not converted in place: "
                                        "Quillbrd.Lck cannot record the replacement"),
            std::string::npos)
      << output.ReadFile("out");
  EXPECT_EQ(RevisionOfThePair(), 1);
  for (const char* waiting : {"QuilData.Tmp", "QuilUser.Tmp"})
    EXPECT_TRUE(dir.Exists(waiting)) << waiting;
}

}  // namespace
