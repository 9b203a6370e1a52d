#pragma once
// The top-writers table of the main screen, and the writers of the oneliners on show.

// Fills TopNames and TopCounts from the user file, read once from start to end: every user but
// the door's own record, most oneliners first, equal counts in user-file order, users without
// oneliners last (RankTopWriters). The name is the Handle when HANDLES is on and the Handle is
// not empty, else the Name, without control characters. The buffers are cleared first and hold
// at least max(user count, TOPTABLELENGTH) entries afterwards.
void BuildTopTable();

// Draws the first TOPTABLELENGTH entries: names (at most 16 characters, the first in the bright
// form of NAMECOLOUR) from NAMESX, NAMESY for users with oneliners, and every count right-aligned
// on column TOPTABLEX + 4 (the first in white), 0 included. When the table may change during the
// visit (TopTableMayChange), each name and count is first put back to the background saved by
// SaveNamesBackground, so a shorter or missing name, or a count with fewer digits, leaves no
// trace.
void DrawTopTable();

// True for a sysop with DECUSERONDELETE on: the only caller whose deletes change the table.
bool TopTableMayChange();

// Saves the screen cells under the names column (NAMESX to NAMESX + 15, NAMESY on for
// TOPTABLELENGTH rows, as far as they lie on the screen) into NamesBackground, and those under
// the counts (TOPTABLEX to TOPTABLEX + 4).
void SaveNamesBackground();

// Fills WallWriters for the oneliners on show: empty for a slot without a writer (or whose
// writer's record cannot be read), else the writer's Handle when HANDLES is on, else the Name.
void LoadWallWriters();
