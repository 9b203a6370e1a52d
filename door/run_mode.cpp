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
