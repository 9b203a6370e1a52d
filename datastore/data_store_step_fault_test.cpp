// The promises of a DataStoreStep under a file system that fails chosen calls, ends the process
// at a chosen call and cuts the power (datastore/fault_file_system.h).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "datastore/data_store_step.h"
#include "datastore/fault_file_system.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

using testkit::FileExists;
using testkit::ScratchDir;
using Call = FaultFileSystem::Call;

namespace {

void MakeGenerationZero(const ScratchDir& dir) {
  dir.WriteFile("A.Dbf", "generation 0");
  dir.WriteFile("B.Dbf", "generation 0?");
  dir.WriteFile("C.Dbf", "0");
  dir.WriteFile("D.msg", "taken in");
}

// Every kind of change of a step: A replaced with a backup, B replaced, a byte of C in place, D
// removed.
bool StepToGenerationOne(const ScratchDir& dir) {
  DataStoreLock lock(dir.File("A.Dbf"));
  DataStoreStep step(lock);
  step.ReplaceFile(dir.File("A.Dbf"), dir.File("A.Tmp"), dir.File("A.Old"));
  step.ReplaceFile(dir.File("B.Dbf"), dir.File("B.Tmp"));
  if (!step.Prepare())
    return false;
  dir.WriteFile("A.Tmp", "generation 1");
  dir.WriteFile("B.Tmp", "generation 1?");
  step.WriteAt(dir.File("C.Dbf"), 0, {'1'});
  step.RemoveFile(dir.File("D.msg"));
  return step.Commit();
}

// What the next lock taker finds: 0 or 1 when the four files (and A's backup) are all of that
// generation, -1 for a mix.
int GenerationAfterTheNextLockTaker(const ScratchDir& dir) {
  { DataStoreLock next(dir.File("A.Dbf")); }
  const std::string a = dir.ReadFile("A.Dbf"), b = dir.ReadFile("B.Dbf");
  const std::string c = dir.ReadFile("C.Dbf");
  const bool d = dir.Exists("D.msg");
  if (a == "generation 0" && b == "generation 0?" && c == "0" && d)
    return 0;
  if (a == "generation 1" && b == "generation 1?" && c == "1" && !d &&
      dir.ReadFile("A.Old") == "generation 0")
    return 1;
  std::printf("mixed: %s / %s / %s / %s\n", a.c_str(), b.c_str(), c.c_str(),
              d ? "D there" : "D gone");
  return -1;
}

// Runs the step in a child process on a FaultFileSystem that arrange sets up, then cuts the
// power when powerCut is set. Its status: 10 committed, 11 not, or the crash status.
int StepInAChild(const ScratchDir& dir, bool powerCut,
                 const std::function<void(FaultFileSystem&)>& arrange) {
  const pid_t child = ::fork();
  if (child == 0) {
    FaultFileSystem fs;
    fs.Watch(dir.Path().string());
    arrange(fs);
    const bool committed = StepToGenerationOne(dir);
    if (powerCut)
      fs.CutPower();
    ::_exit(committed ? 10 : 11);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// After a power cut a staged file may come back (the prepared record is not synced, so nothing
// names it for removal); a later step writes over it.
void ExpectNothingOfTheStepLeft(const ScratchDir& dir, bool powerCut) {
  for (const char* gone : {"A.Tmp", "B.Tmp"})
    EXPECT_TRUE(powerCut || !FileExists(dir.File(gone))) << gone;
  EXPECT_EQ(dir.ReadFile(kLockFileName), "");
}

// How many calls of each kind one step makes, its lock's recovery included.
std::map<Call, int> CallsOfOneStep() {
  ScratchDir dir;
  MakeGenerationZero(dir);
  FaultFileSystem fs;
  EXPECT_TRUE(StepToGenerationOne(dir));
  std::map<Call, int> counts;
  for (Call kind : FaultFileSystem::kEveryCall)
    counts[kind] = fs.CountOf(kind);
  return counts;
}

}  // namespace

// Each call of a step failing in turn, with each error, with and without a power cut after the
// step: the next lock taker finds the old pair or the new one, and it is the one Commit said.
TEST(DataStoreStepFaults, AnyCallFailingLeavesThePairCommitSays) {
  int runs = 0, committed = 0;
  for (const auto& [kind, count] : CallsOfOneStep()) {
    for (int n = 1; n <= count; ++n) {
      for (int error : {EIO, ENOSPC}) {
        for (bool powerCut : {false, true}) {
          SCOPED_TRACE(std::string(FaultFileSystem::NameOf(kind)) + " #" + std::to_string(n) +
                       (error == EIO ? " EIO" : " ENOSPC") + (powerCut ? ", power cut" : ""));
          ScratchDir dir;
          MakeGenerationZero(dir);
          const int status = StepInAChild(
              dir, powerCut,
              [kind = kind, n, error](FaultFileSystem& fs) { fs.FailCall(kind, n, error); });
          ASSERT_TRUE(status == 10 || status == 11) << status;
          EXPECT_EQ(GenerationAfterTheNextLockTaker(dir), status == 10 ? 1 : 0);
          // A staged file whose removal failed may stay; nothing else may.
          if (kind != Call::kUnlink)
            ExpectNothingOfTheStepLeft(dir, powerCut);
          ++runs;
          committed += status == 10;
        }
      }
    }
  }
  std::printf("failing calls tried: %d, committed: %d\n", runs, committed);
  EXPECT_GT(runs, 40);
  EXPECT_GT(committed, 0);
  EXPECT_LT(committed, runs);
}

// The process ends, as by a kill or a power cut, before each call of the step in turn (and after
// its last): the next lock taker finds the old pair or the new one, the new one when the step
// had said committed.
TEST(DataStoreStepFaults, KillOrPowerCutAtEveryCallLeavesOnePair) {
  int total = 0;
  for (const auto& [kind, count] : CallsOfOneStep())
    total += count;
  int newPairs = 0;
  for (bool powerCut : {false, true}) {
    for (int n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE((powerCut ? "power cut at call " : "kill at call ") + std::to_string(n));
      ScratchDir dir;
      MakeGenerationZero(dir);
      const int status = StepInAChild(
          dir, powerCut, [n, powerCut](FaultFileSystem& fs) { fs.CrashAtCall(n, powerCut); });
      const int generation = GenerationAfterTheNextLockTaker(dir);
      if (status == FaultFileSystem::kCrashStatus)
        EXPECT_NE(generation, -1);
      else
        EXPECT_EQ(generation, status == 10 ? 1 : 0) << "status " << status;
      ExpectNothingOfTheStepLeft(dir, powerCut);
      newPairs += generation == 1;
    }
  }
  std::printf("calls of a step: %d, new pairs found: %d\n", total, newPairs);
  EXPECT_GT(newPairs, 2);
}

// The staged files and their names reach the disk before the committed record, the record before
// the first rename, the renames before their folder is synced, and that before the record is
// cleared.
TEST(DataStoreStepFaults, SyncsComeInTheOrderThatMakesTheDecisionSafe) {
  ScratchDir dir;
  MakeGenerationZero(dir);
  FaultFileSystem fs;
  ASSERT_TRUE(StepToGenerationOne(dir));
  const std::vector<std::string> calls = fs.Calls();
  auto last = [&calls](const std::string& line) {
    auto it = std::find(calls.rbegin(), calls.rend(), line);
    return it == calls.rend() ? -1 : static_cast<int>(calls.rend() - it) - 1;
  };
  auto first = [&calls](const std::string& prefix) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind(prefix, 0) == 0)
        return static_cast<int>(i);
    }
    return -1;
  };
  const std::string folder = std::filesystem::canonical(dir.Path()).string();
  const std::string lock = folder + "/" + kLockFileName;
  const int stagedA = last("datasync " + folder + "/A.Tmp");
  const int stagedB = last("datasync " + folder + "/B.Tmp");
  const int recordSynced = first("datasync " + lock);
  const int firstRename = first("rename ");
  const int folderSynced = last("syncdir " + folder);
  const int cleared = last("truncate " + lock);
  std::string all;
  for (const std::string& call : calls)
    all += call + "\n";
  SCOPED_TRACE(all);
  ASSERT_GE(stagedA, 0);
  ASSERT_GE(stagedB, 0);
  const int stagedNamesSynced = first("syncdir " + folder);
  EXPECT_LT(std::max(stagedA, stagedB), stagedNamesSynced);
  EXPECT_LT(stagedNamesSynced, recordSynced);
  EXPECT_LT(recordSynced, firstRename);
  EXPECT_LT(last("rename " + folder + "/B.Tmp " + folder + "/B.Dbf"), folderSynced);
  EXPECT_LT(last("datasync " + folder + "/C.Dbf"), folderSynced);
  EXPECT_LT(folderSynced, cleared);
  EXPECT_EQ(calls.back(), "datasync " + lock) << "the clearing reaches the disk";
}
