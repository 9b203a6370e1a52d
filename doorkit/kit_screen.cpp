// Saving, restoring and reading the caller's screen, kept by the shadow screen.
#include <algorithm>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

// Columns and rows count from 1 and both corners are inclusive, so one cell is the smallest
// rectangle and left greater than right is refused rather than swapped.
bool InScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= ShadowScreen::kColumns &&
         bottom <= ShadowScreen::kRows && left <= right && top <= bottom;
}

void RestoreCursorAndAttribute(int row, int column, std::uint8_t attribute) {
  // The codes are worked out from the attribute the shadow screen holds at this moment, so call
  // this after the last cell is drawn.
  KitState& s = State();
  Send(s.output->CursorTo(row, column));
  Send(s.output->Attribute(s.screen.Attribute(), attribute, s.screen.Reverse()));
}

}  // namespace

// The layout is a four-byte header (cursor row, cursor column, attribute, 0), then character and
// attribute pairs row by row. The buffer must hold all of it, as no size is passed in.
void KitSaveScreen(std::uint8_t* buffer) {
  EnsureInit();
  const ShadowScreen& screen = State().screen;
  buffer[0] = static_cast<std::uint8_t>(screen.CursorRow());
  buffer[1] = static_cast<std::uint8_t>(screen.CursorColumn());
  buffer[2] = screen.Attribute();
  buffer[3] = 0;
  std::uint8_t* cell = buffer + 4;
  for (int row = 1; row <= ShadowScreen::kRows; ++row) {
    for (int column = 1; column <= ShadowScreen::kColumns; ++column) {
      *cell++ = screen.At(row, column).character;
      *cell++ = screen.At(row, column).attribute;
    }
  }
}

void KitRestoreScreen(const std::uint8_t* buffer) {
  EnsureInit();
  KitSetAttribute(7);
  KitClearScreen();
  const std::uint8_t* cell = buffer + 4;
  for (int row = 1; row <= ShadowScreen::kRows; ++row) {
    for (int column = 1; column <= ShadowScreen::kColumns; ++column, cell += 2)
      DrawCell(row, column, {cell[0], cell[1]});
  }
  // The header bytes come from the caller's buffer, so the position is clamped: a row of 0 becomes
  // 1, and one past the bottom becomes the last row.
  RestoreCursorAndAttribute(std::clamp<int>(buffer[0], 1, ShadowScreen::kRows),
                            std::clamp<int>(buffer[1], 1, ShadowScreen::kColumns), buffer[2]);
}

bool KitGetText(int left, int top, int right, int bottom, std::uint8_t* cells) {
  // Checked before the kit is started, so a bad rectangle returns false with the buffer untouched.
  if (!InScreen(left, top, right, bottom))
    return false;
  EnsureInit();
  const ShadowScreen& screen = State().screen;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      *cells++ = screen.At(row, column).character;
      *cells++ = screen.At(row, column).attribute;
    }
  }
  return true;
}

bool KitPutText(int left, int top, int right, int bottom, const std::uint8_t* cells) {
  if (!InScreen(left, top, right, bottom))
    return false;
  EnsureInit();
  const ShadowScreen& screen = State().screen;
  // Copied out first, because screen refers to the live shadow screen, which drawing changes.
  int row0 = screen.CursorRow();
  int column0 = screen.CursorColumn();
  std::uint8_t attribute0 = screen.Attribute();
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column, cells += 2)
      DrawCell(row, column, {cells[0], cells[1]});
  }
  RestoreCursorAndAttribute(row0, column0, attribute0);
  return true;
}
