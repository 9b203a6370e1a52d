#include "doorkit/shadow_screen.h"

#include <algorithm>

namespace {

constexpr int kMaxParams = 16;
constexpr int kMaxParamValue = 9999;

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
  state_ = State::kText;
  params_.clear();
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
  switch (state_) {
    case State::kText:
      break;
    case State::kEscape:
      if (c < 0x20 && c != 27) {  // controls inside a sequence act at once (VT100)
        Control(c);
        return;
      }
      state_ = State::kText;
      switch (c) {
        case '[':
          state_ = State::kCsi;
          params_.clear();
          paramStarted_ = false;
          privateCsi_ = false;
          return;
        case '7':
          savedRow_ = row_;
          savedColumn_ = column_;
          savedAttribute_ = attribute_;
          return;
        case '8':
          MoveTo(savedRow_, savedColumn_);
          attribute_ = savedAttribute_;
          return;
        case 'c':
          Reset();
          return;
        case 'D':
          LineFeed();
          return;
        case 'E':
          column_ = 0;
          LineFeed();
          return;
        case 'M':
          ReverseLineFeed();
          return;
        case 27:
          state_ = State::kEscape;
          return;
        default:
          return;  // other escapes (charset selection and such) are ignored
      }
    case State::kCsi:
      if (c < 0x20) {
        if (c == 27)
          state_ = State::kEscape;
        else
          Control(c);
        return;
      }
      if (c >= '0' && c <= '9') {
        if (!paramStarted_) {
          paramStarted_ = true;
          paramSkipped_ = params_.size() >= kMaxParams;
          if (!paramSkipped_)
            params_.push_back(0);
        }
        if (!paramSkipped_)
          params_.back() = std::min(params_.back() * 10 + (c - '0'), kMaxParamValue);
        return;
      }
      if (c == ';') {
        if (!paramStarted_ && params_.size() < kMaxParams)
          params_.push_back(-1);
        paramStarted_ = false;
        return;
      }
      if (c >= 0x3C && c <= 0x3F) {  // private markers: < = > ?
        privateCsi_ = true;
        return;
      }
      if (c >= 0x20 && c <= 0x2F)  // intermediate bytes
        return;
      state_ = State::kText;
      if (c >= 0x40 && c <= 0x7E && !privateCsi_)
        Csi(c);
      return;
    case State::kAvatarV:
      avatarCommand_ = c;
      avatarArgCount_ = 0;
      avatarArgsWanted_ = c == 1 ? 1 : c == 8 ? 2 : 0;
      if (avatarArgsWanted_ == 0) {
        state_ = State::kText;
        Avatar(c, avatarArgs_);
      } else {
        state_ = State::kAvatarArgs;
      }
      return;
    case State::kAvatarArgs:
      avatarArgs_[avatarArgCount_++] = c;
      if (avatarArgCount_ == avatarArgsWanted_) {
        state_ = State::kText;
        Avatar(avatarCommand_, avatarArgs_);
      }
      return;
    case State::kAvatarRepeat:
      avatarArgs_[avatarArgCount_++] = c;
      if (avatarArgCount_ == 2) {
        state_ = State::kText;
        for (int i = 0; i < avatarArgs_[1]; ++i)
          Glyph(avatarArgs_[0]);
      }
      return;
  }

  if (Control(c))
    return;
  if (c == 12) {
    if (avatar_) {
      attribute_ = 3;
      reverse_ = false;
    }
    for (int row = 0; row < kRows; ++row)
      ClearCells(row, 0, kColumns - 1);
    MoveTo(0, 0);
    return;
  }
  if (avatar_) {
    if (c == 22) {
      state_ = State::kAvatarV;
      return;
    }
    if (c == 25) {
      state_ = State::kAvatarRepeat;
      avatarArgCount_ = 0;
      return;
    }
  }
  Glyph(c);
}

bool ShadowScreen::Control(std::uint8_t c) {
  switch (c) {
    case 0:
    case 7:
      return true;
    case 8:
      if (pendingWrap_)
        pendingWrap_ = false;
      else if (column_ > 0)
        --column_;
      return true;
    case 9:
      column_ = std::min((column_ / 8 + 1) * 8, kColumns - 1);
      pendingWrap_ = false;
      return true;
    case 10:
      LineFeed();
      return true;
    case 13:
      column_ = 0;
      pendingWrap_ = false;
      return true;
    case 27:
      state_ = State::kEscape;
      return true;
    default:
      return false;
  }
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

int ShadowScreen::Param(std::size_t index, int defaultValue) const {
  if (index >= params_.size() || params_[index] <= 0)
    return defaultValue;
  return params_[index];
}

void ShadowScreen::Csi(std::uint8_t final) {
  // ECMA-48 section 8.3; parameters default to 1 (0 counts as 1 for moves).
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
      int mode = params_.empty() ? 0 : std::max(params_[0], 0);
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
      int mode = params_.empty() ? 0 : std::max(params_[0], 0);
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
      Sgr();
      break;
    default:
      break;
  }
}

void ShadowScreen::Sgr() {
  // ECMA-48 8.3.117, with the PC meaning of bold (bright foreground) and blink.
  if (params_.empty())
    params_.push_back(0);
  for (int p : params_) {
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

void ShadowScreen::Avatar(std::uint8_t command, const std::uint8_t* args) {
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
