#pragma once
// The door's run modes, chosen by its first command-line argument alone.

enum class RunMode {
  Help,         // "/HELP", "/?", "-HELP", "-?": banner and option list on the local console
  UsageHelp,    // "--help", "-h": the same help, ending with status 0 as Linux programs do
  Version,      // "--version": name and version on standard output, status 0
  Test,         // "/TEST", "-TEST": the league's test report
  Maintenance,  // "/MAINT", "-MAINT": the league's netmail without a caller
  Caller,       // anything else, or no argument: serve a caller
};

// The mode the first argument selects, the DOS-style switches compared without regard to
// ASCII case, "--help", "-h" and "--version" exactly; null selects Caller.
RunMode SelectRunMode(const char* firstArgument);

// "/QUIET" or "-QUIET", in any case: a league mode that prints nothing but its errors.
bool IsQuietSwitch(const char* argument);

struct RunModeChoice {
  RunMode mode = RunMode::Caller;
  bool quiet = false;  // only the league modes use it
};

// The mode of the first argument, or of the second when the first is "/QUIET"; quiet when
// "/QUIET" stands right before or right after "/TEST" or "/MAINT" (cron and timers run
// "quillboard /QUIET /MAINT").
RunModeChoice ChooseRunMode(int argc, char** argv);
