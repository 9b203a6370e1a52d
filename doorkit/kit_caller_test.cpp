/*
 * Checks which source wins when the caller record is filled, and where the log line cuts a long
 * name. Each test that needs a drop file takes a fresh one from Drop and sets only the options it
 * is about, leaving the others empty.
 */
#include "doorkit/kit_caller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The handle differs from the name, so a test can tell which of the two was used.
DropFileInfo Drop() {
  DropFileInfo drop;
  drop.userName = "Ann Example";
  drop.userAlias = "Annie";
  drop.security = 110;
  drop.ansi = true;
  drop.node = 3;
  drop.timeLeftMinutes = 45;
  return drop;
}

// The handle follows the name the option gives: keeping the drop file's handle for another
// name would give a new record somebody else's handle.
TEST(KitCallerTest, NameAndHandle) {
  const struct {
    const char* name;
    bool haveDrop;
    std::optional<std::string> userNameOption;
    const char* userName;
    const char* userAlias;
  } cases[] = {
      {"drop file", true, std::nullopt, "Ann Example", "Annie"},
      {"drop file and /USERNAME", true, "Bob Other", "Bob Other", "Bob Other"},
      {"local", false, std::nullopt, "Sysop", "Sysop"},
      {"local and /USERNAME", false, "Bob Other", "Bob Other", "Bob Other"},
  };
  for (const auto& c : cases) {
    KitOptions options;
    options.userName = c.userNameOption;
    DropFileInfo drop = Drop();
    KitCaller caller;
    // A null drop file goes together with local mode, as in a real local start.
    FillCaller(caller, options, c.haveDrop ? &drop : nullptr, !c.haveDrop);
    EXPECT_EQ(caller.UserName, c.userName) << c.name;
    EXPECT_EQ(caller.UserAlias, c.userAlias) << c.name;
  }
}

TEST(KitCallerTest, OptionsWinOverTheDropFile) {
  DropFileInfo drop = Drop();
  KitCaller caller;
  caller.BbsName = "From the configuration";
  KitOptions options;
  // No options yet: Drop leaves the BBS name unset, so the one already in caller has to survive.
  FillCaller(caller, options, &drop, false);
  EXPECT_EQ(caller.Node, 3u);
  EXPECT_EQ(caller.BbsName, "From the configuration");
  EXPECT_EQ(caller.TimeLeft, 45);

  options.node = 5;
  options.security = 20;
  // Below the drop file's 45 minutes, so the limit takes effect.
  options.maxTime = 30;
  options.graphics = 0;
  FillCaller(caller, options, &drop, false);
  EXPECT_EQ(caller.Node, 5u);
  EXPECT_EQ(caller.SecurityLevel, 20);
  EXPECT_EQ(caller.TimeLeft, 30);
  EXPECT_FALSE(caller.Ansi);
}

TEST(KitCallerTest, LogLineCutsTheNameAsEverywhereElse) {
  KitCaller caller;
  caller.SecurityLevel = 110;
  caller.TimeLeft = 45;
  caller.UserName = "Ann Example";
  EXPECT_EQ(CallerLogLine(caller), "Caller Ann Example, security 110, 45 minutes left");
  // 38 letters plus "bc" make 40; a cut one place off would end in "b" or "bcd".
  caller.UserName = std::string(38, 'a') + "bcdef" + std::string(4952, 'z');
  EXPECT_EQ(CallerLogLine(caller),
            "Caller " + std::string(38, 'a') + "bc, security 110, 45 minutes left");
}

}  // namespace
