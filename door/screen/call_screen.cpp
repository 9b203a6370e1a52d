#include "door/screen/call_screen.h"

#include "door/call/zeroed_buffer.h"

bool ReserveScreenBuffers(CallScreen& screen) {
  return ReserveZeroed(screen.ScreenSave, kScreenSaveBytes) &&
         ReserveZeroed(screen.ChatScreenSave, kScreenSaveBytes) &&
         ReserveZeroed(screen.NamesBackground, kNamesBackgroundSize);
}

void ReleaseScreenBuffers(CallScreen& screen) {
  ReleaseBuffer(screen.ScreenSave);
  ReleaseBuffer(screen.ChatScreenSave);
  ReleaseBuffer(screen.NamesBackground);
  ReleaseBuffer(screen.CountsBackground);
}
