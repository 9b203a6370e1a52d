#pragma once
// The run modes served on the local console, without the kit.

#include "console/text/local_console.h"
#include "door/call/door_call.h"
#include "door/echomail_steps.h"
#include "door/interbbs/interbbs_info.h"
#include "door/run_mode.h"

// The program's identity, as the banner, the kit, the main screen and the league show it.
inline constexpr const char* kProgramName = "QUILLBOARD";
inline constexpr const char* kProgramDescription = "Popular BBS oneliner door";
inline constexpr float kProgramVersion = 2.00f;
inline constexpr unsigned kProgramBeta = 0;  // not 0: a beta build
inline constexpr int kCopyrightFirstYear = 95;
inline constexpr int kCopyrightSecondYear = 96;

inline constexpr const char* kDoorLogFileName = "Quillbrd.Log";

// Help: the banner and the door's option list. Returns the exit status, 10.
int RunHelpMode(LocalConsole& console);

// The league's modes, on the InterBBS configuration as start-up read it into league.
//
// Test: the report Results.Txt in the current directory (WriteInterBbsReport); status 10.
//
// Maintenance: the netmail waiting for this BBS collected and stored without a caller, the
// progress on the console, the log lines in Quillbrd.Log; status 10. Both data files are read
// first under the data-store lock, nothing counted: a missing one is started afresh, one that
// exists and cannot be read or holds another revision is kept as it is and the run ends with
// status 12 and an "Error: " line, the netmail untouched. Without InterBBS mode the netmail is
// left alone too, and the console says why (status 10): the file, the line and what was
// expected there, or the name and address not found in the node list.
// With the echomail wall on (Echomail.Cfg), /MAINT also reads the echo area's new posts onto the
// wall (in a BBS outside any league too) and /TEST adds its set-up to Results.Txt.
//
// Quiet (/QUIET): nothing is written to the console. Every error line, printed or logged,
// goes to standard error instead, so a run from cron or a timer with nothing wrong prints
// nothing at all.
int RunLeagueMode(DoorCall& call, InterBbsInfo& league, EchoWallRun& echo, LocalConsole& console,
                  RunMode mode, bool quiet = false);
