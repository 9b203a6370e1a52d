#pragma once
// The writers of the oneliners on show, as the writer view and the sysop's delete name them.

#include "door/call/door_call.h"

// Fills the call's WallWriters for the oneliners on show: empty for a slot without a writer (or
// whose writer's record cannot be read), else the writer's Handle when HANDLES is on, else the
// Name, control bytes blanked. An empty Handle stays empty: the writer view then shows
// UNKNOWNWRITERTEXT.
void LoadWallWriters(DoorCall& call);
