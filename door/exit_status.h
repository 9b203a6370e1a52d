#pragma once
// The door's own exit statuses. The kit has its own: 1 for its option help or a missing option
// value, 0 when it cannot read the configuration file or the drop file, 2 to 5 for carrier
// loss, time limit, inactivity and the sysop's hang-up.

// Every normal end: help, the league's modes, the end of a call.
inline constexpr int kExitNormal = 10;
// A start that cannot go on (no memory, a caller without ANSI or Avatar, a data file that cannot
// be prepared or loaded, a data file, lock or log the door cannot write).
inline constexpr int kExitStartupFailed = 12;
