#include "door/run_mode.h"

#include <string>
#include <string_view>

#include "base/file_names.h"

RunMode SelectRunMode(const char* firstArgument) {
  if (firstArgument == nullptr || (firstArgument[0] != '/' && firstArgument[0] != '-')) {
    return RunMode::Caller;
  }
  const std::string_view argument(firstArgument);
  if (argument == "--help" || argument == "-h") {
    return RunMode::UsageHelp;
  }
  if (argument == "--version") {
    return RunMode::Version;
  }
  const std::string name(firstArgument + 1);
  if (EqualsIgnoringAsciiCase(name, "HELP") || name == "?") {
    return RunMode::Help;
  }
  if (EqualsIgnoringAsciiCase(name, "TEST")) {
    return RunMode::Test;
  }
  if (EqualsIgnoringAsciiCase(name, "MAINT")) {
    return RunMode::Maintenance;
  }
  return RunMode::Caller;
}

bool IsQuietSwitch(const char* argument) {
  return argument != nullptr && (argument[0] == '/' || argument[0] == '-') &&
         EqualsIgnoringAsciiCase(argument + 1, "QUIET");
}

RunModeChoice ChooseRunMode(int argc, char** argv) {
  RunModeChoice choice;
  if (argc < 2) {
    return choice;
  }
  const bool quietFirst = argc > 2 && IsQuietSwitch(argv[1]);
  choice.mode = SelectRunMode(argv[quietFirst ? 2 : 1]);
  const bool leagueMode = choice.mode == RunMode::Test || choice.mode == RunMode::Maintenance;
  choice.quiet = leagueMode && (quietFirst || (argc > 2 && IsQuietSwitch(argv[2])));
  if (quietFirst && !leagueMode) {
    choice.mode = SelectRunMode(argv[1]);  // a caller's command line, left as it was
  }
  return choice;
}
