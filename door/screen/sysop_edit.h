#pragma once
// The sysop's replace on the screen: editing a oneliner of the wall. What it and the delete
// change in the data file is the wall's (door/wall/sysop_changes.h).

#include "door/call/door_call.h"
#include "door/wall/wall_log.h"

// Edits the slot's text on the enter screen (the old text shown in dark grey) and stores the
// new text in the slot that holds the old one (ReplaceOnelinerText). False when the sysop
// emptied the field or the old text is no longer on the wall. The replace is logged to log.
bool ReplaceOneliner(DoorCall& call, int slot, const WallLog& log);
