#include "door/interbbs/netmail_claim.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace {

TEST(NetmailClaim, ClaimNames) {
  EXPECT_EQ(ClaimFileName(12, 4711), "12.claim.4711");
  struct Case {
    const char* name;
    bool claim;
    std::uint32_t number;
    pid_t pid;
  };
  const Case cases[] = {
      {"12.claim.4711", true, 12, 4711},   {"4294967295.claim.1", true, 4294967295u, 1},
      {"4294967296.claim.1", false, 0, 0}, {"12.claim.0", false, 0, 0},
      {"12.claim.", false, 0, 0},          {"12.claim.47x", false, 0, 0},
      {".claim.47", false, 0, 0},          {"12.msg", false, 0, 0},
      {"12.CLAIM.47", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t number = 0;
    pid_t pid = 0;
    EXPECT_EQ(ParseClaimFileName(c.name, number, pid), c.claim);
    if (c.claim) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(pid, c.pid);
    }
  }
}

// A claim taken, put back, set aside: never over a file that stands at the new name.
TEST(NetmailClaim, NoRenameReplacesAFile) {
  testkit::ScratchDir dir;
  const std::string here = dir.Path().string();
  ASSERT_TRUE(dir.WriteFile("12.MSG", "message"));
  std::string claim;
  ASSERT_TRUE(ClaimMessageFile(here, "12.MSG", 12, claim));
  EXPECT_EQ(claim, dir.File(ClaimFileName(12, ::getpid())));
  EXPECT_FALSE(dir.Exists("12.MSG"));
  // Another collector comes too late.
  std::string second;
  EXPECT_FALSE(ClaimMessageFile(here, "12.MSG", 12, second));

  // Meanwhile the tosser wrote a new 12.MSG: the claim cannot go back over it.
  ASSERT_TRUE(dir.WriteFile("12.MSG", "newer"));
  EXPECT_FALSE(ReleaseMessageFile(claim, here, "12.MSG"));
  EXPECT_EQ(dir.ReadFile("12.MSG"), "newer");
  EXPECT_EQ(dir.ReadFile(ClaimFileName(12, ::getpid())), "message");

  ASSERT_TRUE(dir.WriteFile("12.bad", "refused earlier"));
  ASSERT_TRUE(dir.WriteFile("12_1.bad", "and again"));
  std::string keptAs;
  ASSERT_TRUE(SetMessageFileAside(claim, here, 12, keptAs));
  EXPECT_EQ(keptAs, "12_2.bad");
  EXPECT_EQ(dir.ReadFile("12_2.bad"), "message");
  EXPECT_EQ(dir.ReadFile("12.bad"), "refused earlier");

  ASSERT_TRUE(ClaimMessageFile(here, "12.MSG", 12, claim));
  ASSERT_TRUE(ReleaseMessageFile(claim, here, "12.msg"));
  EXPECT_EQ(dir.ReadFile("12.msg"), "newer");
}

// Claims of this process and of processes that are gone are this process's after the
// takeover, in number order; a living process keeps its own; refused messages are counted and
// what a dead sender left half written goes.
TEST(NetmailClaim, TakeOverClaimsOfProcessesThatAreGone) {
  testkit::ScratchDir dir;
  pid_t dead = fork();
  if (dead == 0)
    _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string self = std::to_string(::getpid());
  ASSERT_TRUE(dir.WriteFile("30.claim." + std::to_string(dead), "thirty"));
  ASSERT_TRUE(dir.WriteFile("4.claim." + self, "four"));
  ASSERT_TRUE(dir.WriteFile("5.claim.1", "living"));
  ASSERT_TRUE(dir.WriteFile("6.bad", "x"));
  ASSERT_TRUE(dir.WriteFile("6_1.bad", "x"));
  ASSERT_TRUE(dir.WriteFile("notes.bad", "not ours"));
  ASSERT_TRUE(dir.WriteFile(SendingFileName(dead), "half"));
  ASSERT_TRUE(dir.WriteFile(SendingFileName(1), "being written"));

  const ClaimsInDirectory claims = TakeOverClaims(dir.Path().string());
  ASSERT_EQ(claims.mine.size(), 2u);
  EXPECT_EQ(claims.mine[0].number, 4u);
  EXPECT_EQ(claims.mine[0].name, "4.claim." + self);
  EXPECT_EQ(claims.mine[1].number, 30u);
  EXPECT_EQ(claims.mine[1].name, "30.claim." + self);
  EXPECT_EQ(dir.ReadFile("30.claim." + self), "thirty");
  EXPECT_EQ(claims.setAside, 2u);
  EXPECT_TRUE(dir.Exists("5.claim.1"));
  EXPECT_FALSE(dir.Exists(SendingFileName(dead)));
  EXPECT_TRUE(dir.Exists(SendingFileName(1)));
}

}  // namespace
