#pragma once
// Whether the door can write what a call writes: the data files and the folder they are replaced
// in (where a two-file step keeps its record too), the lock file, and the log. A door that cannot
// would take the caller's oneliner, lose it and end as if all went well; so the start checks
// first and, when something is in the way, tells the caller the door is not available and the
// sysop which file, which user and which permission, and ends with status 12.

#include <functional>
#include <string>
#include <vector>

#include "door/call/door_call.h"

// One "Error: " line for each data file, lock file or folder of the call's data files that this
// process cannot write (or create, when it is missing): the path, the system's reason, the user
// the door runs as, and the owner and permissions found. Empty when all can be written.
std::vector<std::string> UnwritableDataFiles(const DoorCall& call);

// The same for the log file logFile (resolved as the kit resolves it).
std::vector<std::string> UnwritableLog(const std::string& logFile);

// Starts the kit with startKit, checking the data files before it (while standard error still
// reaches the sysop) and the log as the configuration names it after it. When something cannot
// be written: the reasons go to standard error and, when the log can be written, to the log; the
// caller is told plainly that the door is not available, and the door ends with status 12.
void StartKitWhereWritable(DoorCall& call, const std::function<void()>& startKit);

// What the caller is told then.
inline constexpr const char* kDoorNotAvailableText =
    "Sorry! - This door is not available at the moment, please tell the sysop";
