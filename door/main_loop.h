#pragma once
// The caller's visit after start-up: the main screen, the menu prompt and one action per key,
// until the caller leaves or has written a oneliner.

#include <cstdint>
#include <string>

#include "door/call/door_call.h"
#include "door/config/settings.h"
#include "door/screen/call_screen.h"

// Writes the screen's MenuKeys from the kit's security level and the call's CallerRights and
// ProtocolCount. Run once at start-up; the keys do not change during the call.
void BuildMenuKeys(const DoorCall& call, CallScreen& screen);

// Sets MainLoopStarted, draws the main screen and serves keys until the caller leaves (NOKEY,
// Escape or Enter, with the farewell) or a oneliner was stored. Returns then; the call ends.
void MainLoop(DoorCall& call, CallScreen& screen);

// The keys the menu waits for, in the order of the menu's actions: YESKEY, NOKEY,
// VIEWWRITERKEY, VIEWBBSKEY, VIEWDATETIMEKEY, VIEWBULLETINKEY, DOWNLOADBULLETINKEY,
// CHANGEPROTOCOLKEY, REPLACEKEY, DELETEKEY, HELPKEY, Escape, Enter; every key whatever the
// caller may use, except keys left empty.
std::string MenuAnswerKeys(const Settings& settings);

// The slot the sysop means by answer (0 for the first line typed as 1, from AskNumber) when
// totalMessages oneliners were ever written and onelinerLines lines show: lines count from the
// top of the wall as it is shown. -1 stays -1 (cancel).
int SlotOnShow(int answer, std::int32_t totalMessages, int onelinerLines);
