#pragma once
// The end of the program after the kit has started, as the kit's before-exit hook: the
// bulletins of the call, then the call's and its screen's buffers given back.

#include "door/call/door_call.h"
#include "door/screen/call_screen.h"

// Runs at every end of the program after the kit has started (carrier loss and the kit's
// time-outs too). When the main loop was reached: clears MainLoopStarted and writes the
// bulletins from the user file as it is now, showing each one's progress text. Then releases the
// buffers of the call and of its screen.
void DoorBeforeExit(DoorCall& call, CallScreen& screen);
