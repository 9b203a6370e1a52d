#include "door/run_mode.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(RunMode, QuietGoesWithTheLeagueModesOnly) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    bool quiet;
  };
  const Case cases[] = {
      {{"/QUIET", "/MAINT"}, RunMode::Maintenance, true},
      {{"-quiet", "/test"}, RunMode::Test, true},
      {{"/MAINT", "/Quiet"}, RunMode::Maintenance, true},
      {{"/MAINT"}, RunMode::Maintenance, false},
      {{"/QUIET"}, RunMode::Caller, false},
      {{"/QUIET", "/D", "door32.sys"}, RunMode::Caller, false},
      {{"/QUIET", "/HELP"}, RunMode::Caller, false},
      {{"/N", "1", "/QUIET"}, RunMode::Caller, false},
      {{"/MAINT", "/N", "/QUIET"}, RunMode::Maintenance, false},
      {{}, RunMode::Caller, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("quillboard")};
    for (const char* arg : c.args)
      argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const RunModeChoice choice = ChooseRunMode(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(choice.mode, c.mode);
    EXPECT_EQ(choice.quiet, c.quiet);
  }
}
