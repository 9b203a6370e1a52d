#include "datastore/file_change_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

using testkit::ScratchDir;

void WriteAt(const std::string& path, off_t offset, const char* bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_GT(::pwrite(fd, bytes, std::char_traits<char>::length(bytes), offset), 0);
  ::close(fd);
}

}  // namespace

TEST(FileChangeWatch, EveryKindOfChangeIsReported) {
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&, const std::string&)> change;
    bool fileStays = true;  // else the watch ends with it
  };
  const Case cases[] = {
      {"a write in place", [](const ScratchDir&, const std::string& f) { WriteAt(f, 3, "x"); }},
      {"a write in place by another process",
       [](const ScratchDir&, const std::string& f) {
         const pid_t child = ::fork();
         if (child == 0) {
           const int fd = ::open(f.c_str(), O_WRONLY);
           ::_exit(fd >= 0 && ::pwrite(fd, "y", 1, 4) == 1 ? 0 : 1);
         }
         int status = 0;
         ASSERT_EQ(::waitpid(child, &status, 0), child);
         ASSERT_EQ(status, 0);
       }},
      {"an append", [](const ScratchDir&, const std::string& f) { WriteAt(f, 10, "more"); }},
      {"a truncation", [](const ScratchDir&, const std::string& f) { ::truncate(f.c_str(), 2); }},
      {"another file renamed over it",
       [](const ScratchDir& dir, const std::string& f) {
         ASSERT_TRUE(dir.WriteFile("New", "0123456789"));
         ASSERT_EQ(std::rename(dir.File("New").c_str(), f.c_str()), 0);
       },
       false},
      {"removed", [](const ScratchDir&, const std::string& f) { ::unlink(f.c_str()); }, false},
      {"its mode", [](const ScratchDir&, const std::string& f) { ::chmod(f.c_str(), 0600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string file = dir.File("QuilUser.Dbf");
    ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", "0123456789"));
    FileChangeWatch watch;
    ASSERT_TRUE(watch.Start(file));
    // Looking is no change.
    EXPECT_EQ(dir.ReadFile("QuilUser.Dbf"), "0123456789");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_TRUE(watch.Unchanged());

    c.change(dir, file);
    EXPECT_FALSE(watch.Unchanged());
    EXPECT_EQ(watch.Unchanged(), c.fileStays);
  }
}

TEST(FileChangeWatch, NothingToWatchTellsNothing) {
  ScratchDir dir;
  FileChangeWatch watch;
  EXPECT_FALSE(watch.Unchanged());
  EXPECT_FALSE(watch.Start(dir.File("Missing")));
  EXPECT_FALSE(watch.Unchanged());
  ASSERT_TRUE(dir.WriteFile("Here", "x"));
  ASSERT_TRUE(watch.Start(dir.File("Here")));
  watch.Stop();
  EXPECT_FALSE(watch.Unchanged());
}
