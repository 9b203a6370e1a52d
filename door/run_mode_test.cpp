#include "door/run_mode.h"

#include <gtest/gtest.h>

TEST(RunMode, FirstArgumentSelectsItsModeInAnyCase) {
  struct Case {
    const char* argument;
    RunMode mode;
  };
  const Case cases[] = {
      {"/HELP", RunMode::Help},
      {"-help", RunMode::Help},
      {"/?", RunMode::Help},
      {"-?", RunMode::Help},
      {"/Test", RunMode::Test},
      {"-TEST", RunMode::Test},
      {"-maint", RunMode::Maintenance},
      {"/MAINT", RunMode::Maintenance},
      {"/N", RunMode::Caller},
      {"HELP", RunMode::Caller},
      {"/HELPS", RunMode::Caller},
      {"//HELP", RunMode::Caller},
      {"/MAINTENANCE", RunMode::Caller},
      {"--help", RunMode::UsageHelp},
      {"-h", RunMode::UsageHelp},
      {"--version", RunMode::Version},
      {"--HELP", RunMode::Caller},
      {"-H", RunMode::Caller},
      {"--versions", RunMode::Caller},
      {"", RunMode::Caller},
      {nullptr, RunMode::Caller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument == nullptr ? "(none)" : c.argument);
    EXPECT_EQ(SelectRunMode(c.argument), c.mode);
  }
}
