#pragma once
// The sysop's replace and delete of a oneliner on the wall. A oneliner is found again in the
// data file by its text, so another node's additions in the meantime do not matter; when two
// slots hold the same text, the older one is changed.

#include <cstdint>

// False for a slot outside 0 to 49, a oneliner from another BBS of the league, one already
// deleted, or one credited to the door's own record.
bool MayModifyOneliner(int slot);

// Edits the slot's text on the enter screen (the old text shown in dark grey) and stores the
// new text in the slot that holds the old one; colour, writer, BBS, date and time stay. False
// when the sysop emptied the field or the old text is no longer on the wall.
bool ReplaceOneliner(int slot);

// Marks the slot's oneliner deleted (it keeps its colour, writer, BBS, date and time). With
// DECUSERONDELETE its writer's Messages goes down by one, under the data-store lock. False when
// the oneliner is no longer on the wall or the file cannot be written.
bool DeleteOneliner(int slot);
