#include "door/downloads/protocols.h"

#include <string>

#include "doorkit/kit.h"

int CountProtocols(const ProtocolTable& protocols) {
  int count = 0;
  for (const ProtocolEntry& entry : protocols.Entries) {
    if (entry.InUse()) {
      ++count;
    }
  }
  return count;
}

char SelectProtocol(const DoorCall& call) {
  const Settings& s = call.Settings;
  KitClearScreen();
  KitSetAttribute(static_cast<std::uint8_t>(s.SELECTPROTOCOLTITLECOLOUR));
  std::string keys;
  for (const ProtocolEntry& entry : call.ProtocolTable.Entries) {
    if (!entry.InUse()) {
      continue;
    }
    if (keys.empty()) {
      KitPutString(s.SELECTPROTOCOLTITLETEXT);
      KitPutString("\r\n");
    }
    keys += entry.Key;
    KitSetAttribute(static_cast<std::uint8_t>(entry.MenuColour != 0 ? entry.MenuColour : 15));
    KitPrintf("\r\n[%c]  %s", entry.Key, entry.Description);
  }
  if (keys.empty()) {
    return 0;
  }
  KitSetAttribute(static_cast<std::uint8_t>(s.SELECTPROTOCOLPROMPTCOLOUR));
  KitPrintf("\r\n\n%s ", s.SELECTPROTOCOLPROMPTTEXT);
  return KitGetAnswer(keys.c_str());
}
