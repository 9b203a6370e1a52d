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
  for (auto& row : cells_)
    row.fill(Cell{});
  row_ = column_ = 0;
  pendingWrap_ = false;
  attribute_ = 7;
  reverse_ = false;
  savedRow_ = savedColumn_ = 0;
  savedAttribute_ = 7;
  parser_.Reset();
}

const ShadowScreen::Cell& ShadowScreen::At(int row, int column) const {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  return cells_[row - 1][column - 1];
}

void ShadowScreen::Put(int row, int column, Cell cell) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns)
    return;
  cells_[row - 1][column - 1] = cell;
}

std::uint8_t ShadowScreen::EffectiveAttribute() const {
  if (!reverse_)
    return attribute_;
  // Reverse video swaps the colours; brightness and blink stay where they are.
  int fg = attribute_ & 0x07;
  int bg = (attribute_ >> 4) & 0x07;
  return static_cast<std::uint8_t>((attribute_ & 0x88) | (fg << 4) | bg);
}

void ShadowScreen::SetCursor(int row, int column) {
  MoveTo(row - 1, column - 1);
}

void ShadowScreen::SetAttribute(std::uint8_t attribute) {
  attribute_ = attribute;
  reverse_ = false;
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
  parser_.Feed(c, *this);
}

void ShadowScreen::Control(std::uint8_t c) {
  switch (c) {
    case 8:
      if (pendingWrap_)
        pendingWrap_ = false;
      else if (column_ > 0)
        --column_;
      break;
    case 9:
      column_ = std::min((column_ / 8 + 1) * 8, kColumns - 1);
      pendingWrap_ = false;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      column_ = 0;
      pendingWrap_ = false;
      break;
    default:
      break;
  }
}

void ShadowScreen::FormFeed() {
  ClearPage();
}

void ShadowScreen::AvatarClearScreen() {
  attribute_ = 3;
  reverse_ = false;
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
      savedRow_ = row_;
      savedColumn_ = column_;
      savedAttribute_ = attribute_;
      break;
    case '8':  // DECRC
      MoveTo(savedRow_, savedColumn_);
      attribute_ = savedAttribute_;
      break;
    case 'c':  // RIS
      Reset();
      break;
    case 'D':  // IND
      LineFeed();
      break;
    case 'E':  // NEL
      column_ = 0;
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
  if (pendingWrap_) {
    column_ = 0;
    LineFeed();
  }
  cells_[row_][column_] = Cell{c, EffectiveAttribute()};
  if (column_ == kColumns - 1)
    pendingWrap_ = true;
  else
    ++column_;
}

void ShadowScreen::LineFeed() {
  pendingWrap_ = false;
  if (row_ == kRows - 1)
    ScrollUp(0, 1);
  else
    ++row_;
}

void ShadowScreen::ReverseLineFeed() {
  pendingWrap_ = false;
  if (row_ == 0)
    ScrollDown(0, 1);
  else
    --row_;
}

void ShadowScreen::ScrollUp(int top, int count) {
  count = std::min(count, kRows - top);
  for (int row = top; row < kRows - count; ++row)
    cells_[row] = cells_[row + count];
  for (int row = kRows - count; row < kRows; ++row)
    ClearCells(row, 0, kColumns - 1);
}

void ShadowScreen::ScrollDown(int top, int count) {
  count = std::min(count, kRows - top);
  for (int row = kRows - 1; row >= top + count; --row)
    cells_[row] = cells_[row - count];
  for (int row = top; row < top + count; ++row)
    ClearCells(row, 0, kColumns - 1);
}

void ShadowScreen::ClearCells(int row, int fromColumn, int toColumn) {
  Cell blank{' ', EffectiveAttribute()};
  for (int column = fromColumn; column <= toColumn; ++column)
    cells_[row][column] = blank;
}

void ShadowScreen::MoveTo(int row, int column) {
  row_ = std::clamp(row, 0, kRows - 1);
  column_ = std::clamp(column, 0, kColumns - 1);
  pendingWrap_ = false;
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
      MoveTo(row_ - Param(0, 1), column_);
      break;
    case 'B':  // CUD
      MoveTo(row_ + Param(0, 1), column_);
      break;
    case 'C':  // CUF
      MoveTo(row_, column_ + Param(0, 1));
      break;
    case 'D':  // CUB
      MoveTo(row_, column_ - Param(0, 1));
      break;
    case 'E':  // CNL
      MoveTo(row_ + Param(0, 1), 0);
      break;
    case 'F':  // CPL
      MoveTo(row_ - Param(0, 1), 0);
      break;
    case 'G':  // CHA
    case '`':  // HPA
      MoveTo(row_, Param(0, 1) - 1);
      break;
    case 'd':  // VPA
      MoveTo(Param(0, 1) - 1, column_);
      break;
    case 'H':  // CUP
    case 'f':  // HVP
      MoveTo(Param(0, 1) - 1, Param(1, 1) - 1);
      break;
    case 'J': {  // ED
      if (mode == 0) {
        ClearCells(row_, column_, kColumns - 1);
        for (int row = row_ + 1; row < kRows; ++row)
          ClearCells(row, 0, kColumns - 1);
      } else if (mode == 1) {
        for (int row = 0; row < row_; ++row)
          ClearCells(row, 0, kColumns - 1);
        ClearCells(row_, 0, column_);
      } else if (mode == 2) {
        for (int row = 0; row < kRows; ++row)
          ClearCells(row, 0, kColumns - 1);
        MoveTo(0, 0);
      }
      pendingWrap_ = false;
      break;
    }
    case 'K': {  // EL
      if (mode == 0)
        ClearCells(row_, column_, kColumns - 1);
      else if (mode == 1)
        ClearCells(row_, 0, column_);
      else if (mode == 2)
        ClearCells(row_, 0, kColumns - 1);
      pendingWrap_ = false;
      break;
    }
    case 'S':  // SU
      ScrollUp(0, Param(0, 1));
      break;
    case 'T':  // SD
      ScrollDown(0, Param(0, 1));
      break;
    case 'L':  // IL
      ScrollDown(row_, Param(0, 1));
      column_ = 0;
      pendingWrap_ = false;
      break;
    case 'M':  // DL
      ScrollUp(row_, Param(0, 1));
      column_ = 0;
      pendingWrap_ = false;
      break;
    case '@': {  // ICH
      int count = std::min(Param(0, 1), kColumns - column_);
      auto& line = cells_[row_];
      for (int column = kColumns - 1; column >= column_ + count; --column)
        line[column] = line[column - count];
      ClearCells(row_, column_, column_ + count - 1);
      pendingWrap_ = false;
      break;
    }
    case 'P': {  // DCH
      int count = std::min(Param(0, 1), kColumns - column_);
      auto& line = cells_[row_];
      for (int column = column_; column < kColumns - count; ++column)
        line[column] = line[column + count];
      ClearCells(row_, kColumns - count, kColumns - 1);
      pendingWrap_ = false;
      break;
    }
    case 'X': {  // ECH
      int count = std::min(Param(0, 1), kColumns - column_);
      ClearCells(row_, column_, column_ + count - 1);
      pendingWrap_ = false;
      break;
    }
    case 's':  // SCOSC
      savedRow_ = row_;
      savedColumn_ = column_;
      savedAttribute_ = attribute_;
      break;
    case 'u':  // SCORC
      MoveTo(savedRow_, savedColumn_);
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
      attribute_ = 7;
      reverse_ = false;
    } else if (p == 1) {
      attribute_ |= 0x08;
    } else if (p == 2 || p == 22) {
      attribute_ &= ~0x08;
    } else if (p == 5 || p == 6) {
      attribute_ |= 0x80;
    } else if (p == 25) {
      attribute_ &= ~0x80;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      attribute_ = (attribute_ & ~0x07) | kAnsiToPc[p - 30];
    } else if (p == 39) {
      attribute_ = (attribute_ & ~0x07) | 7;
    } else if (p >= 40 && p <= 47) {
      attribute_ = (attribute_ & ~0x70) | (kAnsiToPc[p - 40] << 4);
    } else if (p == 49) {
      attribute_ &= ~0x70;
    } else if (p >= 90 && p <= 97) {
      attribute_ = (attribute_ & ~0x07) | kAnsiToPc[p - 90] | 0x08;
    }
  }
}

void ShadowScreen::AvatarCommand(std::uint8_t command, const std::uint8_t* args) {
  switch (command) {
    case 1:
      attribute_ = args[0];
      reverse_ = false;
      break;
    case 2:
      attribute_ |= 0x80;
      break;
    case 3:
      MoveTo(row_ - 1, column_);
      break;
    case 4:
      MoveTo(row_ + 1, column_);
      break;
    case 5:
      MoveTo(row_, column_ - 1);
      break;
    case 6:
      MoveTo(row_, column_ + 1);
      break;
    case 7:
      ClearCells(row_, column_, kColumns - 1);
      pendingWrap_ = false;
      break;
    case 8:
      MoveTo(args[0] - 1, args[1] - 1);
      break;
    default:
      break;  // level 0+ commands are not interpreted
  }
}
