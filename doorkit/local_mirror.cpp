#include "doorkit/local_mirror.h"

#include <cstdio>

#include "base/cp437.h"
#include "doorkit/terminal_output.h"

std::string LocalMirror::Render(const ShadowScreen& screen) {
  TerminalOutput codes(Emulation::kAnsi, true);
  std::string out;
  bool full = !m_Drawn;
  if (full)
    out += "\x1b[0m\x1b[2J";
  int attribute = -1;
  for (int row = 1; row <= ShadowScreen::kRows; ++row) {
    int nextColumn = -1;
    for (int column = 1; column <= ShadowScreen::kColumns; ++column) {
      const ShadowScreen::Cell& cell = screen.At(row, column);
      ShadowScreen::Cell& was = m_Shown[row - 1][column - 1];
      if (!full && cell == was)
        continue;
      was = cell;
      if (nextColumn != column)
        out += codes.CursorTo(row, column);
      if (attribute != cell.attribute) {
        out += codes.Attribute(0, cell.attribute, true);
        attribute = cell.attribute;
      }
      std::uint8_t c = cell.character;
      if (c >= 0x20 && c < 0x7F)
        out.push_back(static_cast<char>(c));
      else
        AppendUtf8(c == 0 ? U' ' : Cp437ToUnicode(c), out);
      nextColumn = column + 1;
    }
  }
  m_Drawn = true;
  out += codes.Attribute(0, screen.EffectiveAttribute(), true);
  out += codes.CursorTo(screen.CursorRow(), screen.CursorColumn());
  return out;
}
