#pragma once
// The door's run modes, chosen by its first command-line argument alone.

enum class RunMode {
  Help,         // "/HELP", "/?", "-HELP", "-?": banner and option list on the local console
  Test,         // "/TEST", "-TEST": the league's test report
  Maintenance,  // "/MAINT", "-MAINT": the league's netmail without a caller
  Caller,       // anything else, or no argument: serve a caller
};

// The mode the first argument selects, compared without regard to ASCII case; null selects
// Caller.
RunMode SelectRunMode(const char* firstArgument);
