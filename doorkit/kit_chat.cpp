// The sysop's chat with the caller, started with Alt-C on the local keyboard and ended with
// Escape there.
#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

void Echo(int key, std::uint8_t colour) {
  KitSetAttribute(colour);
  if (key == '\r')
    KitPutString("\r\n");
  else if (key == 8 || key == 127)
    KitPutString("\b \b");
  else if (key >= 0x20 && key != 0xFF)
    KitPutChar(static_cast<char>(key));
}

int Take(std::string& queue, std::size_t& pos) {
  if (pos >= queue.size())
    return -1;
  int key = static_cast<unsigned char>(queue[pos++]);
  if (pos == queue.size()) {
    queue.clear();
    pos = 0;
  }
  return key;
}

// Chats until the sysop presses Escape.
void KitOwnChat() {
  KitState& s = State();
  KitControl& kit = Kit();
  KitSetAttribute(kit.ChatSysopColour);
  KitPutString(kit.ChatBeginText.c_str());
  std::size_t sysopPos = 0;
  for (;;) {
    WaitForEvent(1000);
    Service();
    // In local mode the one keyboard is the sysop's.
    std::uint8_t callerColour = s.localMode ? kit.ChatSysopColour : kit.ChatUserColour;
    for (int key; (key = Take(s.keys, s.keyPos)) >= 0;) {
      if (s.localMode && key == 27)
        return;
      Echo(key, callerColour);
    }
    for (int key; (key = Take(s.sysopKeys, sysopPos)) >= 0;) {
      if (key == 27)
        return;
      Echo(key, kit.ChatSysopColour);
    }
    Flush();
  }
}

}  // namespace

void RunSysopChat() {
  KitState& s = State();
  KitControl& kit = Kit();
  s.inChat = true;
  s.sysopKeys.clear();
  kit.ChatActive = true;
  WriteLog("Sysop chat started");
  if (kit.BeforeChatHook)
    kit.BeforeChatHook();
  if (kit.ChatActive) {
    KitOwnChat();
    kit.ChatActive = false;
    if (kit.AfterChatHook)
      kit.AfterChatHook();
  }
  s.inChat = false;
  s.lastKey = Now();
  WriteLog("Sysop chat ended");
  Flush();
}
