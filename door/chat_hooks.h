#pragma once
// The hooks the door gives the kit: the sysop's chat program and the end of the program. Each
// works on the call the program runs.

#include "door/call/door_call.h"

// The kit calls it when the sysop starts a chat: saves the caller's screen and, when
// CHATUTILITY names a program, runs it in the BBS directory instead of the kit's own chat.
void BeforeChat(DoorCall& call);

// The kit calls it when its chat ends (BeforeChat calls it after the chat program): the
// caller's screen comes back and the time runs again.
void AfterChat(DoorCall& call);

// Runs at every end of the program after the kit has started (carrier loss and the kit's
// time-outs too). When the main loop was reached: clears MainLoopStarted and writes the
// bulletins from the user file as it is now, showing each one's progress text. Then releases the
// call's buffers.
void DoorBeforeExit(DoorCall& call);
