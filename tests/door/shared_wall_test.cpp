// Door directories that share one wall: QuilData.Dbf in each is a symbolic link to one file.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A call to the menu and out again with NOKEY.
void CallAndLeave(Bbs& bbs) {
  auto run = bbs.Start();
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
}

TEST(SharedWall, TwoDirectoriesLinkedToOneDataFileCountBothCalls) {
  testkit::ScratchDir wall;
  wall.WriteFile("QuilData.Dbf", DataFile().TodayDate(Today()).UsesToday(5).bytes());
  const std::string target = (wall.Path() / "QuilData.Dbf").string();
  Bbs first(Caller{"Ann Example", "Annie", 100, 1});
  Bbs second(Caller{"Bob Example", "Bobby", 100, 1});
  for (Bbs* bbs : {&first, &second}) {
    bbs->Write("QuilUser.Dbf", UserFile({{"Quillboard", "Quillboard"}}));
    ASSERT_EQ(symlink(target.c_str(), (bbs->dir() / "QuilData.Dbf").c_str()), 0);
  }
  CallAndLeave(first);
  CallAndLeave(second);

  // Both calls reached the one wall, and both directories still link to it.
  EXPECT_EQ(DataFile(wall.ReadFile("QuilData.Dbf")).UsesToday(), 7);
  for (Bbs* bbs : {&first, &second}) {
    EXPECT_TRUE(IsLink(bbs->dir() / "QuilData.Dbf"));
    // The lock that guards the wall is the one beside it, not one per directory.
    EXPECT_FALSE(access((bbs->dir() / "Quillbrd.Lck").c_str(), F_OK) == 0);
  }
  EXPECT_EQ(access((wall / "Quillbrd.Lck").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace doortest
