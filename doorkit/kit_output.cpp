// Output operations: everything goes through Send, so the shadow screen sees what the caller
// sees.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

void SendAttribute(std::uint8_t attribute) {
  KitState& s = State();
  const ShadowScreen& screen = s.screen;
  Send(s.output->Attribute(screen.Attribute(), attribute, screen.Reverse()));
}

}  // namespace

void KitSetCursor(int row, int col) {
  if (row < 1 || col < 1)
    return;
  EnsureInit();
  row = std::min(row, 25);
  col = std::min(col, 80);
  const ShadowScreen& screen = State().screen;
  if (screen.CursorRow() == row && screen.CursorColumn() == col && !screen.PendingWrap())
    return;
  Send(State().output->CursorTo(row, col));
}

void KitSetAttribute(std::uint8_t attribute) {
  EnsureInit();
  SendAttribute(attribute);
}

void KitSetColour(int foreground, int background) {
  KitSetAttribute(static_cast<std::uint8_t>(foreground + 16 * background));
}

void KitPutChar(char c) {
  Send(std::string_view(&c, 1));
}

void KitPutString(const char* text) {
  if (text)
    Send(text);
}

void KitRepeatChar(char c, int count) {
  EnsureInit();
  Send(State().output->Repeat(c, std::clamp(count, 0, 255)));
}

void KitClearScreen() {
  EnsureInit();
  KitState& s = State();
  std::uint8_t attribute = s.screen.Attribute();
  Send(s.output->ClearScreen());
  if (s.output->emulation() == Emulation::kPlain) {
    s.screen.Reset();  // a plain terminal scrolls; the door starts on a fresh page
    return;
  }
  SendAttribute(attribute);
}

void KitClearToEndOfLine() {
  EnsureInit();
  Send(State().output->ClearToEndOfLine());
}

void KitPrintf(const char* format, ...) {
  char buffer[513];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Send(buffer);
}

void KitPutEmulated(const char* text, bool remote) {
  if (!text)
    return;
  EnsureInit();
  KitState& s = State();
  // In local mode the caller's terminal is the sysop's own, the only local view there is.
  if (remote || s.localMode) {
    Send(text);
    return;
  }
  for (const char* p = text; *p; ++p) {
    auto c = static_cast<std::uint8_t>(*p);
    s.screen.Feed(c == 0xFF ? ' ' : c);
  }
  // Shown now: what the door writes for the sysop alone (the league's progress, say) is often
  // drawn over by the caller's next screen before the door waits again.
  if (s.mirror && s.mirrorFd >= 0)
    WriteLocal(s.mirrorFd, s.mirror->Render(s.screen));
}

void DrawCell(int row, int column, ShadowScreen::Cell cell) {
  KitState& s = State();
  if (s.screen.At(row, column) == cell)
    return;
  std::uint8_t c = cell.character;
  bool avatar = s.output->emulation() == Emulation::kAvatar;
  bool control = c == 0 || c == 7 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 27 ||
                 c == 0xFF || (avatar && (c == 22 || c == 25));
  if (control)
    cell.character = ' ';  // cannot be shown as a glyph
  if (s.screen.CursorRow() != row || s.screen.CursorColumn() != column || s.screen.PendingWrap())
    Send(s.output->CursorTo(row, column));
  SendAttribute(cell.attribute);
  char glyph = static_cast<char>(cell.character);
  Send(std::string_view(&glyph, 1));
}
