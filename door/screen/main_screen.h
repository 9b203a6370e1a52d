#pragma once
// The main screen the caller sees for the whole visit, and the screen on which a oneliner is
// typed.

#include "door/call/door_call.h"
#include "door/screen/call_screen.h"

// The background (the display file MAINSCREENFILENAME, else the built-in screen), the title
// swept in the title style, the copyright notice, the top-writers table, the three counters and
// the wall, each at its configured place. For a sysop with DECUSERONDELETE the cells under the
// table's names are saved first, so the table can be redrawn after a delete.
void DrawMainScreen(DoorCall& call, CallScreen& screen);

// The display file ENTERSCREENFILENAME, else the banner and a frame around the input field of
// ONELINERLENGTH dots centred on row ENTERONELINERY.
void DrawEnterScreen(const DoorCall& call);

// True when the kit's ProgramVersion names a beta build: its title then starts one column
// further left.
bool IsBetaVersion();
