#pragma once
// The data half of the sysop's replace and delete. A oneliner is found again in the data file by
// its text, so another node's additions in the meantime do not matter; when two slots hold the
// same text, the older one is changed.

#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// False for a slot outside 0 to 49, a oneliner from another BBS of the league, one already
// deleted, or one credited to the door's own record.
bool MayModifyOneliner(const DoorCall& call, int slot);

// Stores newText in the slot that holds oldText (the text the sysop edited from slot); colour,
// writer, BBS, date and time stay. False when oldText is no longer on the wall or the file
// cannot be written.
bool ReplaceOnelinerText(DoorCall& call, int slot, const char* oldText, const char* newText,
                         const WallLog& log);

// Marks the slot's oneliner deleted (it keeps its colour, writer, BBS, date and time). With
// DECUSERONDELETE its writer's Messages goes down by one in the same step (wall_step.h); the
// writer is the one the wall shows for the slot (WallWriters), found again by name after an
// editor compaction. False when the oneliner is no longer on the wall or the file cannot be
// written.
bool DeleteOneliner(DoorCall& call, int slot, const WallLog& log);
