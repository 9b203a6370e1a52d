#include "door/chat_hooks.h"

#include <unistd.h>

#include <string>

#include "doorkit/kit.h"

namespace {

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

void BeforeChat(const DoorCall& call, CallScreen& screen) {
  KitControl& kit = Kit();
  KitSaveScreen(screen.ChatScreenSave.data());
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
    AfterChat(screen);
  }
  if (moved && !remembered.empty() && chdir(remembered.c_str()) != 0) {
    KitLog("Warning: Could not return to the door directory after the chat program");
  }
}

void AfterChat(const CallScreen& screen) {
  KitRestoreScreen(screen.ChatScreenSave.data());
  Kit().FreezeTimeOnSpawn = false;
}
