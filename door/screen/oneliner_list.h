#pragma once
// The wall of oneliners in its four views (the screen's ViewMode): texts, writers, BBSes, dates
// and times.

#include <cstdint>
#include <functional>
#include <string>

#include "door/call/door_call.h"
#include "door/screen/call_screen.h"

// Draws the oneliners on show, oldest at the top: line k shows slot WindowStart + k on row
// ONELINEY + k, centred in a blanked field of ONELINERLENGTH + 2 columns from ONELINEX. A deleted
// slot shows DELETEDTEXT in every view.
void DrawOnelinerList(DoorCall& call, WallView view);

// Writes text at the cursor in colour on background, one character at a time: a capital A to Z
// in white; unless the colour is light grey, the character after a capital in the colour's
// bright form and the one after that in its plain form; everything else in the plain form (a
// colour above 7 counts as its plain form).
void WriteOnelinerText(const char* text, int colour, int background);

// The line of the BBS view for a oneliner with BBS number bbs. Without InterBBS mode: this BBS's
// name as the kit has it. With it: UNKNOWNBBSTEXT when bbs is not below nodeCount; else the
// name of the node in slot ownNode for bbs 0 (written here), of slot 0 for bbs == ownNode (what
// came from slot 0 is stored under our own number), else of slot bbs; UNKNOWNBBSTEXT when that
// name is empty.
std::string WallBbsName(std::int16_t bbs, bool interBbs, int ownNode, int nodeCount,
                        const std::function<std::string(int slot)>& nodeName,
                        const std::string& thisBbsName, const std::string& unknownBbs);

// The text of the date view: "07/03/1996 09:05.03" for 9:05:03 on 7 March 1996.
std::string WallDateTime(int day, int month, int year, int hour, int minute, int second);
