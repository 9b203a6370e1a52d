#pragma once
// The help page, the bulletins as the caller views them, and the "Press [ENTER]" prompt.

#include "door/call/door_call.h"
#include "door/screen/colour_sweep.h"

// The display file HELPSCREENFILENAME, else the banner and one line per menu key (YESKEY to
// HELPKEY, not the sysop's keys) with its security threshold.
void ShowHelpPage(const DoorCall& call);

// Clears the screen and shows the ANSI form of bulletin 0 (Top Writers) or 1 (Non Writers);
// a missing file leaves the screen empty.
void ViewBulletin(const DoorCall& call, int bulletin);

// Three lines down, "Press [ENTER] to continue" swept in the style with [ENTER] blinking, then
// waits for Enter. With ANIMATEDPROMPTS the text slides along the line and back while it waits.
void WaitForEnter(const Settings& settings, const TitleStyleColours& style);
// Its second half, after the keys typed ahead were dropped: the prompt at the cursor, still or
// sliding, until Enter.
void PromptForEnter(const Settings& settings, const TitleStyleColours& style);
