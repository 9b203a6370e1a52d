#pragma once
// The chat hooks the door gives the kit: the sysop's chat program, and the caller's screen saved
// before the chat and brought back after it. Each works on the call the program runs and its
// screen.

#include "door/call/door_call.h"
#include "door/screen/call_screen.h"

// The kit calls it when the sysop starts a chat: saves the caller's screen and, when
// CHATUTILITY names a program, runs it in the BBS directory instead of the kit's own chat.
void BeforeChat(const DoorCall& call, CallScreen& screen);

// The kit calls it when its chat ends (BeforeChat calls it after the chat program): the
// caller's screen comes back and the time runs again.
void AfterChat(const CallScreen& screen);
