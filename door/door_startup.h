#pragma once
// The door's entry: the run mode by the first argument, and for a caller the start-up steps in
// their order, the main loop and the end of the call.
//
// Exit statuses: 10 for every normal end (help, the league modes, the end of a call), 0 after
// --help and --version; 12 when the start-up fails (no memory, a caller without ANSI or Avatar,
// a data file that cannot be prepared, a data file, lock or log the door cannot write); the kit's
// own: 1 for its option help or a missing option value, 0 when it cannot read the configuration
// file or the drop file, 2 to 5 for carrier loss, time limit, inactivity and the sysop's hang-up.

#include <string>

// Runs the door. Returns the exit status of the local modes; a call ends in KitExit instead.
int RunDoor(int argc, char** argv);

// The kit's ProgramVersion: "2.00", or "2.00b3" for beta 3.
std::string ProgramVersionText(float version, unsigned beta);

// The "Running" screen at the start of a call: "Running QUILLBOARD v2.00 "tagline"", capitals
// in green, everything else in light green.
void ShowRunning(const char* tagline);
