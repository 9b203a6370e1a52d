#include "datastore/data_store_step.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/data_file_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::FileExists;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

namespace {

std::string Text(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void Put(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// One step: both files to generation n, the first with a backup, the second also with an
// in-place byte.
bool Step(const ScratchDir& dir, int n) {
  DataStoreLock lock(dir.File("A.Dbf"));
  DataStoreStep step(lock);
  step.ReplaceFile(dir.File("A.Dbf"), dir.File("A.Tmp"), dir.File("A.Old"));
  step.ReplaceFile(dir.File("B.Dbf"), dir.File("B.Tmp"));
  if (!step.Prepare())
    return false;
  Put(dir.File("A.Tmp"), "generation " + std::to_string(n));
  Put(dir.File("B.Tmp"), "generation " + std::to_string(n) + "?");
  step.WriteAt(dir.File("C.Dbf"), 0, {static_cast<std::uint8_t>('0' + n % 10)});
  return step.Commit();
}

}  // namespace

TEST(DataStoreStep, CommittedStepReplacesEveryFileAndLeavesNothingBehind) {
  ScratchDir dir;
  Put(dir.File("A.Dbf"), "generation 0");
  Put(dir.File("B.Dbf"), "generation 0?");
  Put(dir.File("C.Dbf"), "0");
  ASSERT_TRUE(Step(dir, 1));
  EXPECT_EQ(Text(dir.File("A.Dbf")), "generation 1");
  EXPECT_EQ(Text(dir.File("A.Old")), "generation 0");
  EXPECT_EQ(Text(dir.File("B.Dbf")), "generation 1?");
  EXPECT_EQ(Text(dir.File("C.Dbf")), "1");
  for (const char* gone : {"A.Tmp", "B.Tmp"})
    EXPECT_FALSE(FileExists(dir.File(gone))) << gone;
  EXPECT_EQ(Text(dir.File(kLockFileName)), "");
}

TEST(DataStoreStep, BlockedBackupChangesNothing) {
  ScratchDir dir;
  Put(dir.File("A.Dbf"), "generation 0");
  Put(dir.File("B.Dbf"), "generation 0?");
  Put(dir.File("C.Dbf"), "0");
  ASSERT_EQ(mkdir(dir.File("A.Old").c_str(), 0755), 0);
  WriteBytes(dir.File("A.Old") + "/keep", {1});
  EXPECT_FALSE(Step(dir, 1));
  EXPECT_EQ(Text(dir.File("A.Dbf")), "generation 0");
  EXPECT_EQ(Text(dir.File("B.Dbf")), "generation 0?");
  EXPECT_EQ(Text(dir.File("C.Dbf")), "0");
  for (const char* gone : {"A.Tmp", "B.Tmp"})
    EXPECT_FALSE(FileExists(dir.File(gone))) << gone;
  EXPECT_EQ(Text(dir.File(kLockFileName)), "");
}

// A rename that fails after the committed record is written does not undo the decision: Commit
// says committed, the record stays, and the next lock taker finishes what is left.
TEST(DataStoreStep, RenameFailingAfterTheDecisionIsCommittedAndFinishedByTheNextLockTaker) {
  ScratchDir dir;
  Put(dir.File("A.Dbf"), "generation 0");
  ASSERT_EQ(mkdir(dir.File("B.Dbf").c_str(), 0755), 0);
  WriteBytes(dir.File("B.Dbf") + "/keep", {1});
  Put(dir.File("C.Dbf"), "0");
  EXPECT_TRUE(Step(dir, 1));
  EXPECT_EQ(Text(dir.File("A.Dbf")), "generation 1");
  EXPECT_EQ(Text(dir.File("B.Tmp")), "generation 1?");
  EXPECT_NE(Text(dir.File(kLockFileName)), "");
  ASSERT_EQ(unlink((dir.File("B.Dbf") + "/keep").c_str()), 0);
  ASSERT_EQ(rmdir(dir.File("B.Dbf").c_str()), 0);
  { DataStoreLock next(dir.File("A.Dbf")); }
  EXPECT_EQ(Text(dir.File("A.Dbf")), "generation 1");
  EXPECT_EQ(Text(dir.File("B.Dbf")), "generation 1?");
  EXPECT_EQ(Text(dir.File("C.Dbf")), "1");
  EXPECT_FALSE(FileExists(dir.File("B.Tmp")));
  EXPECT_EQ(Text(dir.File(kLockFileName)), "");
}

// A process doing step after step, killed at random moments: whoever takes the lock next finds
// all three files of one generation, and no staged file or record of the step.
TEST(DataStoreStep, KilledAtAnyMomentTheNextLockTakerSeesOneGenerationOfAll) {
  std::mt19937 random(17);
  int kills = 0, mixed = 0;
  for (int round = 0; round < 150; ++round) {
    ScratchDir dir;
    Put(dir.File("A.Dbf"), "generation 0");
    Put(dir.File("B.Dbf"), "generation 0?");
    Put(dir.File("C.Dbf"), "0");
    pid_t child = fork();
    if (child == 0) {
      for (int n = 1;; ++n) {
        if (!Step(dir, n))
          _exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 4000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    kills += WIFSIGNALED(status) ? 1 : 0;
    DataStoreLock next(dir.File("A.Dbf"));
    const std::string a = Text(dir.File("A.Dbf"));
    const std::string generation = a.substr(std::string("generation ").size());
    const bool same = Text(dir.File("B.Dbf")) == a + "?" &&
                      Text(dir.File("C.Dbf")) == std::string(1, generation.back());
    mixed += same ? 0 : 1;
    EXPECT_TRUE(same) << "round " << round << ": " << a << " / " << Text(dir.File("B.Dbf")) << " / "
                      << Text(dir.File("C.Dbf"));
    for (const char* gone : {"A.Tmp", "B.Tmp"})
      EXPECT_FALSE(FileExists(dir.File(gone))) << gone << " round " << round;
    EXPECT_EQ(Text(dir.File(kLockFileName)), "") << "round " << round;
  }
  std::printf("steps killed: %d, mixed states found: %d\n", kills, mixed);
  EXPECT_GT(kills, 100);
}

// A caller that learns early that a backup is blocked, or gives up one file of the step, keeps
// the rest of the step: the backup made early is the one kept, a forgotten file stays as it was
// and its staged file goes.
TEST(DataStoreStep, EarlyBackupAndAForgottenFile) {
  ScratchDir dir;
  Put(dir.File("A.Dbf"), "generation 0");
  Put(dir.File("B.Dbf"), "generation 0?");
  ASSERT_EQ(mkdir(dir.File("B.Old").c_str(), 0755), 0);
  WriteBytes(dir.File("B.Old") + "/keep", {1});
  {
    DataStoreLock lock(dir.File("A.Dbf"));
    DataStoreStep step(lock);
    step.ReplaceFile(dir.File("A.Dbf"), dir.File("A.Tmp"), dir.File("A.Old"));
    step.ReplaceFile(dir.File("B.Dbf"), dir.File("B.Tmp"), dir.File("B.Old"));
    ASSERT_TRUE(step.Prepare());
    Put(dir.File("A.Tmp"), "generation 1");
    Put(dir.File("B.Tmp"), "generation 1?");
    ASSERT_TRUE(step.MakeBackup(dir.File("A.Dbf")));
    EXPECT_EQ(Text(dir.File("A.Old")), "generation 0");
    EXPECT_EQ(Text(dir.File("A.Dbf")), "generation 0");
    EXPECT_FALSE(step.MakeBackup(dir.File("B.Dbf")));
    step.Forget(dir.File("B.Dbf"));
    EXPECT_FALSE(FileExists(dir.File("B.Tmp")));
    ASSERT_TRUE(step.Commit());
  }
  EXPECT_EQ(Text(dir.File("A.Dbf")), "generation 1");
  EXPECT_EQ(Text(dir.File("A.Old")), "generation 0");
  EXPECT_EQ(Text(dir.File("B.Dbf")), "generation 0?");
  for (const char* gone : {"A.Tmp", "B.Tmp"})
    EXPECT_FALSE(FileExists(dir.File(gone))) << gone;
  EXPECT_EQ(Text(dir.File(kLockFileName)), "");
}

// The record in the lock file, built here with an independent CRC-32: whole, it is acted on (a
// committed step finished), also with the end of a longer earlier record behind it; cut short
// or changed, it is not; either way the next lock taker clears it.
TEST(DataStoreStep, OnlyAWholeRecordIsActedOn) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
    bool finished;
  };
  const Case cases[] = {
      {"whole", [](const std::string& r) { return r; }, true},
      {"an older tail behind it", [](const std::string& r) { return r + "replace\tX\tY\t-\n"; },
       true},
      {"cut short", [](const std::string& r) { return r.substr(0, r.size() - 6); }, false},
      {"a byte changed", [](const std::string& r) { return "X" + r.substr(1); }, false},
      {"no end line", [](const std::string& r) { return r.substr(0, r.rfind("end ")); }, false},
      {"a name changed, the CRC not",
       [](const std::string& r) {
         std::string changed = r;
         changed[changed.find("A.Dbf")] = 'B';
         return changed;
       },
       false},
      {"a newer record torn over an older one's end",
       [](const std::string& r) {
         const std::string newer = "QUILLBOARD STEP\nprepared\nreplace\t/x\t/y\t-\n";
         return newer.substr(0, 30) + r.substr(30);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Put(dir.File("A.Dbf"), "old");
    Put(dir.File("B.Dbf"), "other");
    Put(dir.File("A.Tmp"), "new");
    const std::string body = "QUILLBOARD STEP\ncommitted\nreplace\t" + dir.File("A.Dbf") + "\t" +
                             dir.File("A.Tmp") + "\t-\n";
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", testkit::Crc32Of(body));
    Put(dir.File(kLockFileName), c.damage(body + "end " + crc + "\n"));
    { DataStoreLock next(dir.File("A.Dbf")); }
    EXPECT_EQ(Text(dir.File("A.Dbf")), c.finished ? "new" : "old");
    EXPECT_EQ(Text(dir.File("B.Dbf")), "other");
    EXPECT_EQ(Text(dir.File(kLockFileName)), "");
  }
}

// A committed record found after its renames were done (the clearing was lost) is cleared; the
// files stay as they are, and no backup is made of the new file.
TEST(DataStoreStep, CommittedRecordWhoseRenamesAreDoneIsClearedAlone) {
  ScratchDir dir;
  Put(dir.File("A.Dbf"), "new");
  Put(dir.File("A.Old"), "old");
  Put(dir.File("B.Dbf"), "new?");
  const std::string body = "QUILLBOARD STEP\ncommitted\nreplace\t" + dir.File("A.Dbf") + "\t" +
                           dir.File("A.Tmp") + "\t" + dir.File("A.Old") + "\nreplace\t" +
                           dir.File("B.Dbf") + "\t" + dir.File("B.Tmp") + "\t" + dir.File("B.Old") +
                           "\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", testkit::Crc32Of(body));
  Put(dir.File(kLockFileName), body + "end " + crc + "\n");
  { DataStoreLock next(dir.File("A.Dbf")); }
  EXPECT_EQ(Text(dir.File("A.Dbf")), "new");
  EXPECT_EQ(Text(dir.File("A.Old")), "old");
  EXPECT_EQ(Text(dir.File("B.Dbf")), "new?");
  EXPECT_FALSE(FileExists(dir.File("B.Old")));
  EXPECT_EQ(Text(dir.File(kLockFileName)), "");
}

// A file replaced whole is first written as NAME.<pid>.new: the next lock taker removes those
// of processes that are gone and keeps those of living ones, its own among them.
TEST(DataStoreStep, SweepRemovesOnlyTheFilesOfDeadProcesses) {
  ScratchDir dir;
  const pid_t living = fork();
  if (living == 0) {
    pause();
    _exit(0);
  }
  const pid_t dead = fork();
  if (dead == 0)
    _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string ofLiving = "QuilData.Dbf." + std::to_string(living) + ".new";
  const std::string ofDead = "QuilData.Dbf." + std::to_string(dead) + ".new";
  const std::string ofThis = "QuilUser.Dbf." + std::to_string(getpid()) + ".new";
  for (const std::string& name : {ofLiving, ofDead, ofThis})
    Put(dir.File(name), "staged");
  { DataStoreLock next(dir.File("QuilData.Dbf")); }
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  EXPECT_TRUE(FileExists(dir.File(ofLiving)));
  EXPECT_TRUE(FileExists(dir.File(ofThis)));
  EXPECT_FALSE(FileExists(dir.File(ofDead)));
}

// A target that does not exist yet is made by the commit; there is nothing to back up.
TEST(DataStoreStep, ReplacingAMissingTargetWithABackupNameMakesIt) {
  ScratchDir dir;
  {
    DataStoreLock lock(dir.File("A.Dbf"));
    DataStoreStep step(lock);
    step.ReplaceFile(dir.File("A.Dbf"), dir.File("A.Tmp"), dir.File("A.Old"));
    ASSERT_TRUE(step.Prepare());
    Put(dir.File("A.Tmp"), "first");
    ASSERT_TRUE(step.MakeBackup(dir.File("A.Dbf")));
    EXPECT_TRUE(step.Commit());
  }
  EXPECT_EQ(Text(dir.File("A.Dbf")), "first");
  EXPECT_FALSE(FileExists(dir.File("A.Old")));
  EXPECT_FALSE(FileExists(dir.File("A.Tmp")));
  EXPECT_EQ(Text(dir.File(kLockFileName)), "");
}

// A file the step takes in goes with the commit, never before: a step given up keeps it, a
// committed one removes it, and a decided step that a kill cut short is finished by the next
// lock taker (the record built here by hand), also when the file was removed already.
TEST(DataStoreStep, RemovedFileGoesExactlyWithTheCommit) {
  {
    ScratchDir dir;
    Put(dir.File("A.Dbf"), "old");
    Put(dir.File("carrier"), "taken in");
    {
      DataStoreLock lock(dir.File("A.Dbf"));
      DataStoreStep step(lock);
      step.ReplaceFile(dir.File("A.Dbf"), dir.File("A.Tmp"));
      step.RemoveFile(dir.File("carrier"));
      ASSERT_TRUE(step.Prepare());
      Put(dir.File("A.Tmp"), "new");
    }
    EXPECT_EQ(Text(dir.File("A.Dbf")), "old");
    EXPECT_TRUE(FileExists(dir.File("carrier")));
    DataStoreLock lock(dir.File("A.Dbf"));
    DataStoreStep step(lock);
    step.ReplaceFile(dir.File("A.Dbf"), dir.File("A.Tmp"));
    step.RemoveFile(dir.File("carrier"));
    ASSERT_TRUE(step.Prepare());
    Put(dir.File("A.Tmp"), "new");
    ASSERT_TRUE(step.Commit());
    EXPECT_EQ(Text(dir.File("A.Dbf")), "new");
    EXPECT_FALSE(FileExists(dir.File("carrier")));
  }
  for (const char* state : {"committed", "prepared"}) {
    for (bool carrierThere : {true, false}) {
      SCOPED_TRACE(std::string(state) + (carrierThere ? ", carrier there" : ", carrier gone"));
      ScratchDir dir;
      Put(dir.File("A.Dbf"), "old");
      Put(dir.File("A.Tmp"), "new");
      if (carrierThere)
        Put(dir.File("carrier"), "taken in");
      const std::string body = std::string("QUILLBOARD STEP\n") + state + "\nreplace\t" +
                               dir.File("A.Dbf") + "\t" + dir.File("A.Tmp") + "\t-\nremove\t" +
                               dir.File("carrier") + "\n";
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08x", testkit::Crc32Of(body));
      Put(dir.File(kLockFileName), body + "end " + crc + "\n");
      { DataStoreLock next(dir.File("A.Dbf")); }
      const bool committed = std::string(state) == "committed";
      EXPECT_EQ(Text(dir.File("A.Dbf")), committed ? "new" : "old");
      EXPECT_EQ(FileExists(dir.File("carrier")), carrierThere && !committed);
      EXPECT_EQ(Text(dir.File(kLockFileName)), "");
    }
  }
}
