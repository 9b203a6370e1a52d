#pragma once
// The counters screen: shows the counters of the oneliner data file row by row and resets the
// wall and row 0.

#include "editor/editor_session.h"

// Returns to the menu on Escape, or at once when the data file cannot be read or is of another
// revision.
void CountersScreen(EditorSession& session);

// The editor's reset of the wall, on the image in memory: UsesToday, TodayMessages and row 0's
// ResetMessages, TotalMessages and TotalPackets to 0, ResetDate[0] today, and every slot empty
// with no writer, BBS -1 and today's date and time (the colours stay).
void ResetWall(OnelinerFile& data, const DosStamp& now);
