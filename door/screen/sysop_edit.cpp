#include "door/screen/sysop_edit.h"

#include <cstring>

#include "door/screen/enter_oneliner.h"
#include "door/screen/main_screen.h"
#include "door/wall/sysop_changes.h"

bool ReplaceOneliner(DoorCall& call, int slot, const WallLog& log) {
  const Settings& s = call.Settings;
  char text[kOnelinerBufferSize] = {};
  char oldText[kOnelinerBufferSize] = {};
  call.OnelinerDataFile.GetText(slot, oldText);
  std::memcpy(text, oldText, sizeof text);
  DrawEnterScreen(call);
  if (!EditOnelinerText(s, text, 41 - s.ONELINERLENGTH / 2, s.ENTERONELINERY)) {
    return false;
  }
  return ReplaceOnelinerText(call, slot, oldText, text, log);
}
