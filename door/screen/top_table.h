#pragma once
// The top-writers table of the main screen, as BuildTopTable (door/wall/top_writers.h) left it
// in the call, over the cells the screen saved under it.

#include "door/call/door_call.h"
#include "door/screen/call_screen.h"

// Draws the first TOPTABLELENGTH entries: names (at most 16 characters, the first in the bright
// form of NAMECOLOUR) from NAMESX, NAMESY for users with oneliners, and every count right-aligned
// on column TOPTABLEX + 4 (the first in white), 0 included. When the table may change during the
// visit (TopTableMayChange), each name and count is first put back to the background saved by
// SaveNamesBackground, so a shorter or missing name, or a count with fewer digits, leaves no
// trace.
void DrawTopTable(const DoorCall& call, const CallScreen& screen);

// True for a sysop with DECUSERONDELETE on: the only caller whose deletes change the table.
bool TopTableMayChange(const Settings& settings);

// Saves the screen cells under the names column (NAMESX to NAMESX + 15, NAMESY on for
// TOPTABLELENGTH rows, as far as they lie on the screen) into NamesBackground, and those under
// the counts (TOPTABLEX to TOPTABLEX + 4) into CountsBackground.
void SaveNamesBackground(const DoorCall& call, CallScreen& screen);
