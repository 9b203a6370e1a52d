#include "door/end_of_call.h"

#include "door/bulletins/bulletins.h"
#include "door/bulletins/user_file_ranking.h"
#include "door/call/call_buffers.h"
#include "doorkit/kit.h"

void DoorBeforeExit(DoorCall& call, CallScreen& screen) {
  // Only a call that reached the main loop writes the bulletins, and only once.
  if (call.MainLoopStarted) {
    call.MainLoopStarted = false;
    KitSetAttribute(8);
    KitPutString("\r\n");
    // Read from the user file, so that the oneliners written during the call count.
    UserFileRanking ranking(call.UserDataFile, call.DoorUserIndex, call.Settings.HANDLES);
    GenerateBulletins(
        call.Settings, ranking, [](const char* text) { KitPrintf("\r\n%s", text); },
        [](const char* line) { KitLog(line); });
    if (!ranking.Complete()) {
      KitLog("Error: The bulletins lack users: the user file could not be read whole");
    }
  }
  ReleaseDoorBuffers(call);
  ReleaseScreenBuffers(screen);
}
