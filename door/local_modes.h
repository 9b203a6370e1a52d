#pragma once
// The run modes served on the local console, without the kit.

#include "console/text/local_console.h"
#include "door/run_mode.h"

// The program's identity, as the banner, the kit and the main screen show it.
inline constexpr const char* kProgramName = "QUILLBOARD";
inline constexpr const char* kProgramDescription = "Popular BBS oneliner door";
inline constexpr float kProgramVersion = 2.00f;
inline constexpr unsigned kProgramBeta = 0;  // not 0: a beta build
inline constexpr int kCopyrightFirstYear = 95;
inline constexpr int kCopyrightSecondYear = 96;

// Help: the banner and the door's option list. Returns the exit status, 10.
int RunHelpMode(LocalConsole& console);

// The league's test report and maintenance pass need the InterBBS configuration; until this
// door has it, each says so in one line. Returns the exit status, 10.
int RunLeagueMode(LocalConsole& console, RunMode mode);
