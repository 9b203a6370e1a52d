#include "door/local_modes.h"

#include "datastore/banner.h"
#include "door/config/door_options.h"

int RunHelpMode(LocalConsole& console) {
  ShowBanner(console, kProgramName, kProgramDescription, kProgramVersion, kProgramBeta,
             kCopyrightFirstYear, kCopyrightSecondYear);
  console.SetAttribute(7);
  console.WriteText(DoorOptionsHelpText());
  return 10;
}

int RunLeagueMode(LocalConsole& console, RunMode mode) {
  if (mode == RunMode::Maintenance) {
    console.ClearScreen();
  }
  console.SetAttribute(7);
  console.WriteText(
      mode == RunMode::Test
          ? "InterBBS league processing is not configured: no test report written.\r\n"
          : "InterBBS league processing is not configured: no netmail collected.\r\n");
  return 10;
}
