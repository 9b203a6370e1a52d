#include "doorkit/shadow_screen.h"

#include <algorithm>

namespace {

// ANSI colour number to PC colour number (the two orders differ in red and blue).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ShadowScreen::ShadowScreen() {
  Reset();
}

void ShadowScreen::Reset() {
  for (auto& row : m_Cells)
    row.fill(Cell{});
  m_Row = m_Column = 0;
  m_PendingWrap = false;
  m_Attribute = 7;
  m_Reverse = false;
  m_SavedRow = m_SavedColumn = 0;
  m_SavedAttribute = 7;
  m_Parser.Reset();
}

const ShadowScreen::Cell& ShadowScreen::At(int row, int column) const {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  return m_Cells[row - 1][column - 1];
}

void ShadowScreen::Put(int row, int column, Cell cell) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns)
    return;
  m_Cells[row - 1][column - 1] = cell;
}

std::uint8_t ShadowScreen::EffectiveAttribute() const {
  if (!m_Reverse)
    return m_Attribute;
  // Reverse video swaps the colours; brightness and blink stay where they are.
  int fg = m_Attribute & 0x07;
  int bg = (m_Attribute >> 4) & 0x07;
  return static_cast<std::uint8_t>((m_Attribute & 0x88) | (fg << 4) | bg);
}

void ShadowScreen::SetCursor(int row, int column) {
  MoveTo(row - 1, column - 1);
}

void ShadowScreen::SetAttribute(std::uint8_t attribute) {
  m_Attribute = attribute;
  m_Reverse = false;
}

std::string ShadowScreen::Row(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    text.push_back(static_cast<char>(At(row, column).character));
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string ShadowScreen::Dump() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += Row(row);
    text += '\n';
  }
  return text;
}

void ShadowScreen::Feed(std::string_view bytes) {
  for (char c : bytes)
    Feed(static_cast<std::uint8_t>(c));
}

void ShadowScreen::Feed(std::uint8_t c) {
  m_Parser.Feed(c, *this);
}

void ShadowScreen::Control(std::uint8_t c) {
  switch (c) {
    case 8:
      if (m_PendingWrap)
        m_PendingWrap = false;
      else if (m_Column > 0)
        --m_Column;
      break;
    case 9:
      m_Column = std::min((m_Column / 8 + 1) * 8, kColumns - 1);
      m_PendingWrap = false;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      m_Column = 0;
      m_PendingWrap = false;
      break;
    default:
      break;
  }
}

void ShadowScreen::FormFeed() {
  ClearPage();
}

void ShadowScreen::AvatarClearScreen() {
  m_Attribute = 3;
  m_Reverse = false;
  ClearPage();
}

void ShadowScreen::ClearPage() {
  for (int row = 0; row < kRows; ++row)
    ClearCells(row, 0, kColumns - 1);
  MoveTo(0, 0);
}

void ShadowScreen::Escape(std::uint8_t final) {
  switch (final) {
    case '7':  // DECSC
      m_SavedRow = m_Row;
      m_SavedColumn = m_Column;
      m_SavedAttribute = m_Attribute;
      break;
    case '8':  // DECRC
      MoveTo(m_SavedRow, m_SavedColumn);
      m_Attribute = m_SavedAttribute;
      break;
    case 'c':  // RIS
      Reset();
      break;
    case 'D':  // IND
      LineFeed();
      break;
    case 'E':  // NEL
      m_Column = 0;
      LineFeed();
      break;
    case 'M':  // RI
      ReverseLineFeed();
      break;
    default:
      break;
  }
}

void ShadowScreen::AvatarRepeat(std::uint8_t c, int count) {
  for (int i = 0; i < count; ++i)
    Glyph(c);
}

void ShadowScreen::Glyph(std::uint8_t c) {
  if (m_PendingWrap) {
    m_Column = 0;
    LineFeed();
  }
  m_Cells[m_Row][m_Column] = Cell{c, EffectiveAttribute()};
  if (m_Column == kColumns - 1)
    m_PendingWrap = true;
  else
    ++m_Column;
}

void ShadowScreen::LineFeed() {
  m_PendingWrap = false;
  if (m_Row == kRows - 1)
    ScrollUp(0, 1);
  else
    ++m_Row;
}

void ShadowScreen::ReverseLineFeed() {
  m_PendingWrap = false;
  if (m_Row == 0)
    ScrollDown(0, 1);
  else
    --m_Row;
}

void ShadowScreen::ScrollUp(int top, int count) {
  count = std::min(count, kRows - top);
  for (int row = top; row < kRows - count; ++row)
    m_Cells[row] = m_Cells[row + count];
  for (int row = kRows - count; row < kRows; ++row)
    ClearCells(row, 0, kColumns - 1);
}

void ShadowScreen::ScrollDown(int top, int count) {
  count = std::min(count, kRows - top);
  for (int row = kRows - 1; row >= top + count; --row)
    m_Cells[row] = m_Cells[row - count];
  for (int row = top; row < top + count; ++row)
    ClearCells(row, 0, kColumns - 1);
}

void ShadowScreen::ClearCells(int row, int fromColumn, int toColumn) {
  Cell blank{' ', EffectiveAttribute()};
  for (int column = fromColumn; column <= toColumn; ++column)
    m_Cells[row][column] = blank;
}

void ShadowScreen::MoveTo(int row, int column) {
  m_Row = std::clamp(row, 0, kRows - 1);
  m_Column = std::clamp(column, 0, kColumns - 1);
  m_PendingWrap = false;
}

void ShadowScreen::Csi(std::uint8_t final, const CsiParams& params) {
  // ECMA-48 section 8.3; parameters default to 1 (0 counts as 1 for moves).
  const auto Param = [&params](std::size_t index, int defaultValue) {
    return params.Get(index, defaultValue);
  };
  // The mode of ED and EL: 0 when missing or empty.
  const int mode = params.values.empty() ? 0 : std::max(params.values[0], 0);
  switch (final) {
    case 'A':  // CUU
      MoveTo(m_Row - Param(0, 1), m_Column);
      break;
    case 'B':  // CUD
      MoveTo(m_Row + Param(0, 1), m_Column);
      break;
    case 'C':  // CUF
      MoveTo(m_Row, m_Column + Param(0, 1));
      break;
    case 'D':  // CUB
      MoveTo(m_Row, m_Column - Param(0, 1));
      break;
    case 'E':  // CNL
      MoveTo(m_Row + Param(0, 1), 0);
      break;
    case 'F':  // CPL
      MoveTo(m_Row - Param(0, 1), 0);
      break;
    case 'G':  // CHA
    case '`':  // HPA
      MoveTo(m_Row, Param(0, 1) - 1);
      break;
    case 'd':  // VPA
      MoveTo(Param(0, 1) - 1, m_Column);
      break;
    case 'H':  // CUP
    case 'f':  // HVP
      MoveTo(Param(0, 1) - 1, Param(1, 1) - 1);
      break;
    case 'J': {  // ED
      if (mode == 0) {
        ClearCells(m_Row, m_Column, kColumns - 1);
        for (int row = m_Row + 1; row < kRows; ++row)
          ClearCells(row, 0, kColumns - 1);
      } else if (mode == 1) {
        for (int row = 0; row < m_Row; ++row)
          ClearCells(row, 0, kColumns - 1);
        ClearCells(m_Row, 0, m_Column);
      } else if (mode == 2) {
        for (int row = 0; row < kRows; ++row)
          ClearCells(row, 0, kColumns - 1);
        MoveTo(0, 0);
      }
      m_PendingWrap = false;
      break;
    }
    case 'K': {  // EL
      if (mode == 0)
        ClearCells(m_Row, m_Column, kColumns - 1);
      else if (mode == 1)
        ClearCells(m_Row, 0, m_Column);
      else if (mode == 2)
        ClearCells(m_Row, 0, kColumns - 1);
      m_PendingWrap = false;
      break;
    }
    case 'S':  // SU
      ScrollUp(0, Param(0, 1));
      break;
    case 'T':  // SD
      ScrollDown(0, Param(0, 1));
      break;
    case 'L':  // IL
      ScrollDown(m_Row, Param(0, 1));
      m_Column = 0;
      m_PendingWrap = false;
      break;
    case 'M':  // DL
      ScrollUp(m_Row, Param(0, 1));
      m_Column = 0;
      m_PendingWrap = false;
      break;
    case '@': {  // ICH
      int count = std::min(Param(0, 1), kColumns - m_Column);
      auto& line = m_Cells[m_Row];
      for (int column = kColumns - 1; column >= m_Column + count; --column)
        line[column] = line[column - count];
      ClearCells(m_Row, m_Column, m_Column + count - 1);
      m_PendingWrap = false;
      break;
    }
    case 'P': {  // DCH
      int count = std::min(Param(0, 1), kColumns - m_Column);
      auto& line = m_Cells[m_Row];
      for (int column = m_Column; column < kColumns - count; ++column)
        line[column] = line[column + count];
      ClearCells(m_Row, kColumns - count, kColumns - 1);
      m_PendingWrap = false;
      break;
    }
    case 'X': {  // ECH
      int count = std::min(Param(0, 1), kColumns - m_Column);
      ClearCells(m_Row, m_Column, m_Column + count - 1);
      m_PendingWrap = false;
      break;
    }
    case 's':  // SCOSC
      m_SavedRow = m_Row;
      m_SavedColumn = m_Column;
      m_SavedAttribute = m_Attribute;
      break;
    case 'u':  // SCORC
      MoveTo(m_SavedRow, m_SavedColumn);
      break;
    case 'm':
      Sgr(params);
      break;
    default:
      break;
  }
}

void ShadowScreen::Sgr(const CsiParams& params) {
  // ECMA-48 8.3.117, with the PC meaning of bold (bright foreground) and blink; no parameter
  // is a 0.
  const std::vector<int> reset = {0};
  for (int p : params.values.empty() ? reset : params.values) {
    if (p < 0)
      p = 0;
    if (p == 0) {
      m_Attribute = 7;
      m_Reverse = false;
    } else if (p == 1) {
      m_Attribute |= 0x08;
    } else if (p == 2 || p == 22) {
      m_Attribute &= ~0x08;
    } else if (p == 5 || p == 6) {
      m_Attribute |= 0x80;
    } else if (p == 25) {
      m_Attribute &= ~0x80;
    } else if (p == 7) {
      m_Reverse = true;
    } else if (p == 27) {
      m_Reverse = false;
    } else if (p >= 30 && p <= 37) {
      m_Attribute = (m_Attribute & ~0x07) | kAnsiToPc[p - 30];
    } else if (p == 39) {
      m_Attribute = (m_Attribute & ~0x07) | 7;
    } else if (p >= 40 && p <= 47) {
      m_Attribute = (m_Attribute & ~0x70) | (kAnsiToPc[p - 40] << 4);
    } else if (p == 49) {
      m_Attribute &= ~0x70;
    } else if (p >= 90 && p <= 97) {
      m_Attribute = (m_Attribute & ~0x07) | kAnsiToPc[p - 90] | 0x08;
    }
  }
}

void ShadowScreen::AvatarCommand(std::uint8_t command, const std::uint8_t* args) {
  switch (command) {
    case 1:
      m_Attribute = args[0];
      m_Reverse = false;
      break;
    case 2:
      m_Attribute |= 0x80;
      break;
    case 3:
      MoveTo(m_Row - 1, m_Column);
      break;
    case 4:
      MoveTo(m_Row + 1, m_Column);
      break;
    case 5:
      MoveTo(m_Row, m_Column - 1);
      break;
    case 6:
      MoveTo(m_Row, m_Column + 1);
      break;
    case 7:
      ClearCells(m_Row, m_Column, kColumns - 1);
      m_PendingWrap = false;
      break;
    case 8:
      MoveTo(args[0] - 1, args[1] - 1);
      break;
    default:
      break;  // level 0+ commands are not interpreted
  }
}
