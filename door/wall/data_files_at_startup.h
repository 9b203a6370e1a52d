#pragma once
// The door's data files when it starts for a caller: QuilData.Dbf brought to the current
// revision with the use of today counted, QuilUser.Dbf brought to the current revision with the
// door's own user and the caller registered. Each sequence runs under the data-store lock, so a
// door starting on another node never interleaves with it.
//
// A file of another revision is deleted and started afresh, but only once it has been read: a
// file that exists and cannot be opened or read (not a plain file, no permission, an I/O error,
// too short to hold its revision) is kept as it is and the step fails with an "Error: " line.

#include <string>

#include "datastore/dos_date_time.h"
#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// Works on the call's OnelinerDataFile. False when the image cannot be allocated or the file
// exists and cannot be read; the door then ends with status 12.
bool PrepareOnelinerDataFile(DoorCall& call, const DosDate& today, const WallLog& log);

// Works on the call's UserDataFile and sets its DoorUserIndex, CallerIndex, CallerName,
// CallerMessages and CallerRights.
// callerName and callerAlias are the kit's; control characters are shown as blanks and the name
// is cut to the 40 characters a record holds, so the caller is found again on the next call.
// False when the file exists and cannot be read, or the door's own user or the caller cannot be
// found or added.
bool PrepareUserFile(DoorCall& call, const std::string& callerName, const std::string& callerAlias,
                     const DosStamp& now, const WallLog& log);

// From now on a store or an append that finds a data file's count other than the oneliners or
// records it holds logs a "Warning: " line with both numbers to log (it repairs the count).
void WarnOfCountRepairs(DoorCall& call, const WallLog& log);

// The caller's name as the door stores it: control characters as blanks, at most 40 characters.
std::string StoredCallerName(const std::string& name);
