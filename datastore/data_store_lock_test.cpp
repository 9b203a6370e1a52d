#include "datastore/data_store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

using testkit::FileExists;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

// Whether another process could take the lock file of dir right now.
bool OthersCanLock(const ScratchDir& dir) {
  pid_t child = fork();
  if (child == 0) {
    int fd = open(dir.File(kLockFileName).c_str(), O_RDWR | O_CREAT, 0666);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(DataStoreLock, ReentrantWithinTheProcessExclusiveAcrossProcesses) {
  ScratchDir dir;
  std::string data = dir.File("QuilData.Dbf");
  EXPECT_EQ(DataStoreLock::Depth(data), 0);
  {
    DataStoreLock outer(data);
    ASSERT_TRUE(outer.IsHeld());
    EXPECT_TRUE(FileExists(dir.File(kLockFileName)));
    {
      // Another data file of the same directory, named another way, is the same lock.
      DataStoreLock inner(dir.Path().string() + "/./QuilUser.Dbf");
      EXPECT_EQ(DataStoreLock::Depth(data), 2);
    }
    EXPECT_EQ(DataStoreLock::Depth(data), 1);
    EXPECT_FALSE(OthersCanLock(dir));
  }
  EXPECT_EQ(DataStoreLock::Depth(data), 0);
  EXPECT_TRUE(OthersCanLock(dir));
}

TEST(DataStoreLock, ForkedChildDoesNotInheritAHeldLock) {
  ScratchDir dir;
  std::string data = dir.File("QuilData.Dbf");
  int toChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child;
  {
    DataStoreLock held(data);
    child = fork();
    if (child == 0) {
      // The parent's lock is not ours: depth 0, and taking it waits for the parent.
      bool ok = DataStoreLock::Depth(data) == 0;
      char go;
      if (read(toChild[0], &go, 1) != 1)
        _exit(2);
      DataStoreLock mine(data);
      ok = ok && mine.IsHeld() && DataStoreLock::Depth(data) == 1;
      _exit(ok ? 0 : 1);
    }
  }
  // Released by the parent although the child still lives.
  EXPECT_TRUE(OthersCanLock(dir));
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(toChild[0]);
  close(toChild[1]);
}

TEST(DataStoreLock, UnwritableDirectoryGoesOnUnlocked) {
  DataStoreLock lock("/proc/QuilData.Dbf");
  EXPECT_FALSE(lock.IsHeld());
}
