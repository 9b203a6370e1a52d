#include "door/chat_hooks.h"

#include <unistd.h>

#include <string>

#include "door/bulletins/bulletins.h"
#include "door/bulletins/user_file_ranking.h"
#include "door/call/call_buffers.h"
#include "doorkit/kit.h"

namespace {

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

void BeforeChat(DoorCall& call) {
  KitControl& kit = Kit();
  KitSaveScreen(call.ChatScreenSave.data());
  KitClearScreen();
  const Settings& s = call.Settings;
  if (s.CHATUTILITY[0] == '\0') {
    return;
  }
  KitSetAttribute(kit.ChatSysopColour);
  KitPrintf("%sLoading Chat Utility\r\n\r\n", kit.ChatBeginText.c_str());
  // The chat program runs in the BBS directory, as it would under the BBS itself; without one
  // it runs where the door does.
  const std::string remembered = CurrentDirectory();
  const std::string& bbsDirectory = kit.Caller.BbsDirectory;
  const bool moved = !bbsDirectory.empty() && chdir(bbsDirectory.c_str()) == 0;
  if (s.FREEZETIMEONCHAT) {
    kit.FreezeTimeOnSpawn = true;
  }
  if (KitSpawnShell(s.CHATUTILITY)) {
    kit.ChatActive = false;
    AfterChat(call);
  }
  if (moved && !remembered.empty() && chdir(remembered.c_str()) != 0) {
    KitLog("Warning: Could not return to the door directory after the chat program");
  }
}

void AfterChat(DoorCall& call) {
  KitRestoreScreen(call.ChatScreenSave.data());
  Kit().FreezeTimeOnSpawn = false;
}

void DoorBeforeExit(DoorCall& call) {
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
}
