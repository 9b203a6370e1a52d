#pragma once
// The data files as a run without a caller (the league's maintenance run) reads them: both
// under the data-store lock, nothing counted, nothing deleted. A missing or empty file is left
// to the first store, which writes it afresh; one that is there and cannot be read, or holds
// another revision, is kept as it is, for the sysop (or the updater) to look at.

#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// Reads the call's OnelinerDataFile image and UserDataFile header. False, with an "Error: "
// line, when either cannot be had; the run then leaves the data files and its netmail alone.
bool LoadDataFilesWithoutCaller(DoorCall& call, const WallLog& log);
