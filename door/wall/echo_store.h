#pragma once
// The echomail wall's store: the posts read from the echo area in one batch become wall lines,
// credited to their writers, and the echo state (the source names, the last-read number, the
// MSGIDs stored) goes with them in the same committed step. After a kill at any moment the next
// program to take the data-store lock finds the whole batch stored and read, or none of it: a
// post is never lost between the area and the wall, and never stored twice.

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/data_store_lock.h"
#include "datastore/dos_date_time.h"
#include "datastore/echo_state_file.h"
#include "datastore/user_name_index.h"
#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

struct EchoWallLine {
  std::string text;  // at most ONELINERLENGTH characters, CP437, no control characters
  std::int16_t colour = 7;

  friend bool operator==(const EchoWallLine&, const EchoWallLine&) = default;
};

// A post as the wall takes it: who wrote it where and when, and the lines it brings.
struct EchoWallPost {
  std::string author;  // at most 40 characters, the writer found or added by this name
  std::string source;  // at most 40 characters, the BBS it names
  std::string msgid;   // "" when it carries none
  DosDate date;
  DosTime time;
  std::vector<EchoWallLine> lines;
};

// The state file of the call's door directory.
std::string EchoStateFileName(const DoorCall& call);

// With lock held: the echo state as the file keeps it. False, with an "Error: " line in log,
// when the file is there and cannot be used (it is kept as it is); a missing file gives a
// fresh state. A record dropped for its CRC gives a "Warning: " line.
bool LoadEchoState(DoorCall& call, const DataStoreLock& lock, EchoState& state, const WallLog& log);

// With lock held and state as LoadEchoState gave it: stores the posts (a post whose MSGID state
// already holds is left out), then state.lastRead becomes lastRead, and the wall, the writers'
// credits and the state are written as one step. A post's lines take a BBS number of the
// source's name. True when the step committed; false with an "Error: " line when it did not:
// nothing changed on disk and state is as it was given.
// The writers are found or added through writers, made on the call's user file for the whole
// collection. When the step does not commit, the wall image in memory is the file's again.
bool StoreEchoPosts(DoorCall& call, const DataStoreLock& lock, EchoState& state,
                    UserNameIndex& writers, const std::vector<EchoWallPost>& posts,
                    std::uint32_t lastRead, const WallLog& log);
