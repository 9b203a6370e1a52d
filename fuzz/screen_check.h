#pragma once
// The cursor of the shadow screen never leaves the 80 x 25 grid.

#include "doorkit/shadow_screen.h"

inline bool CursorOnScreen(const ShadowScreen& screen) {
  return screen.CursorRow() >= 1 && screen.CursorRow() <= ShadowScreen::kRows &&
         screen.CursorColumn() >= 1 && screen.CursorColumn() <= ShadowScreen::kColumns;
}
