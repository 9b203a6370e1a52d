#pragma once
// What shadow screens hold: a cursor that never leaves the 80 x 25 grid, and the same cells,
// cursor and attribute as another screen fed the same bytes.

#include "doorkit/shadow_screen.h"

inline bool CursorOnScreen(const ShadowScreen& screen) {
  return screen.CursorRow() >= 1 && screen.CursorRow() <= ShadowScreen::kRows &&
         screen.CursorColumn() >= 1 && screen.CursorColumn() <= ShadowScreen::kColumns;
}

inline bool SameScreen(const ShadowScreen& a, const ShadowScreen& b) {
  if (a.CursorRow() != b.CursorRow() || a.CursorColumn() != b.CursorColumn() ||
      a.Attribute() != b.Attribute() || a.Reverse() != b.Reverse() ||
      a.PendingWrap() != b.PendingWrap())
    return false;
  for (int row = 1; row <= ShadowScreen::kRows; ++row) {
    for (int column = 1; column <= ShadowScreen::kColumns; ++column) {
      if (!(a.At(row, column) == b.At(row, column)))
        return false;
    }
  }
  return true;
}
