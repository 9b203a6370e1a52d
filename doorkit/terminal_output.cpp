#include "doorkit/terminal_output.h"

#include <algorithm>
#include <cstdio>

#include "base/cp437.h"

namespace {

// PC colour number to ANSI colour number.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kAvatarCommand = 22;
constexpr char kAvatarRepeat = 25;
constexpr char kAvatarClear = 12;

}  // namespace

std::string TerminalOutput::CursorTo(int row, int column) const {
  row = std::clamp(row, 1, 25);
  column = std::clamp(column, 1, 80);
  if (m_Emulation == Emulation::kAvatar)
    return {kAvatarCommand, 8, static_cast<char>(row), static_cast<char>(column)};
  if (m_Emulation == Emulation::kAnsi) {
    char code[16];
    std::snprintf(code, sizeof code, "\x1b[%d;%dH", row, column);
    return code;
  }
  return {};
}

std::string TerminalOutput::Attribute(std::uint8_t from, std::uint8_t to, bool full) const {
  if (from == to && !full)
    return {};
  if (m_Emulation == Emulation::kAvatar) {
    std::string code{kAvatarCommand, 1, static_cast<char>(to & 0x7F)};
    if (to & 0x80)
      code += {kAvatarCommand, 2};
    return code;
  }
  if (m_Emulation != Emulation::kAnsi)
    return {};
  bool reset = full || ((from & 0x08) && !(to & 0x08)) || ((from & 0x80) && !(to & 0x80));
  std::string parts;
  auto add = [&parts](int n) {
    if (!parts.empty())
      parts += ';';
    parts += std::to_string(n);
  };
  if (reset) {
    add(0);
    from = 7;
  }
  if ((to & 0x08) && !(from & 0x08))
    add(1);
  if ((to & 0x80) && !(from & 0x80))
    add(5);
  if ((to & 0x07) != (from & 0x07))
    add(30 + kPcToAnsi[to & 0x07]);
  if ((to & 0x70) != (from & 0x70))
    add(40 + kPcToAnsi[(to >> 4) & 0x07]);
  return "\x1b[" + parts + "m";
}

std::string TerminalOutput::ClearScreen() const {
  if (m_Emulation == Emulation::kAvatar)
    return {kAvatarClear};
  if (m_Emulation == Emulation::kAnsi)
    return "\x1b[2J\x1b[H";
  return "\r\n";
}

std::string TerminalOutput::ClearToEndOfLine() const {
  if (m_Emulation == Emulation::kAvatar)
    return {kAvatarCommand, 7};
  if (m_Emulation == Emulation::kAnsi)
    return "\x1b[K";
  return {};
}

std::string TerminalOutput::Repeat(char c, int count) const {
  std::string code;
  if (count <= 0)
    return code;
  auto byte = static_cast<std::uint8_t>(c);
  if (m_Emulation == Emulation::kAvatar && count > 2 && byte >= 0x20) {
    while (count > 0) {
      int chunk = std::min(count, 254);
      code += {kAvatarRepeat, c, static_cast<char>(chunk)};
      count -= chunk;
    }
    return code;
  }
  return std::string(static_cast<std::size_t>(count), c);
}

bool TerminalOutput::IsControl(std::uint8_t c) const {
  switch (c) {
    case 0:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 27:
      return true;
    case 22:
    case 25:
      return m_Emulation == Emulation::kAvatar;
    default:
      return false;
  }
}

void TerminalOutput::Text(std::uint8_t c, std::string& wire, std::string& screen) const {
  if (c == 0xFF)
    c = ' ';
  screen.push_back(static_cast<char>(c));
  bool glyphOutsideAscii = c >= 0x7F || (c < 0x20 && !IsControl(c));
  if (m_Utf8 && glyphOutsideAscii)
    AppendUtf8(Cp437ToUnicode(c), wire);
  else
    wire.push_back(static_cast<char>(c));
}

void TerminalOutput::Encode(std::string_view bytes, std::string& wire, std::string& screen) {
  auto raw = [&](std::uint8_t c) {
    if (c == 0xFF)
      c = ' ';
    wire.push_back(static_cast<char>(c));
    screen.push_back(static_cast<char>(c));
  };
  bool avatar = m_Emulation == Emulation::kAvatar;
  for (char ch : bytes) {
    auto c = static_cast<std::uint8_t>(ch);
    switch (m_State) {
      case State::kText:
        if (c == 27) {
          m_State = State::kEscape;
          raw(c);
        } else if (avatar && c == kAvatarCommand) {
          m_State = State::kAvatarV;
          raw(c);
        } else if (avatar && c == kAvatarRepeat) {
          m_State = State::kAvatarRepeatChar;
          raw(c);
        } else if (IsControl(c)) {
          raw(c);
        } else {
          Text(c, wire, screen);
        }
        continue;
      case State::kEscape:
        if (c >= 0x80) {  // not a sequence after all
          m_State = State::kText;
          Text(c, wire, screen);
          continue;
        }
        m_State = c == '[' ? State::kCsi : c == 27 ? State::kEscape : State::kText;
        raw(c);
        continue;
      case State::kCsi:
        if (c >= 0x80) {
          m_State = State::kText;
          Text(c, wire, screen);
          continue;
        }
        if (c == 27)
          m_State = State::kEscape;
        else if (c >= 0x40 && c <= 0x7E)
          m_State = State::kText;
        raw(c);
        continue;
      case State::kAvatarV:
        m_State = c == 1 ? State::kAvatarAttribute : c == 8 ? State::kAvatarCursor1 : State::kText;
        raw(c);
        continue;
      case State::kAvatarAttribute:
        m_State = State::kText;
        raw(c & 0x7F);
        if (c & 0x80) {
          raw(kAvatarCommand);
          raw(2);
        }
        continue;
      case State::kAvatarCursor1:
        m_State = State::kAvatarCursor2;
        raw(std::clamp<std::uint8_t>(c, 1, 25));
        continue;
      case State::kAvatarCursor2:
        m_State = State::kText;
        raw(std::clamp<std::uint8_t>(c, 1, 80));
        continue;
      case State::kAvatarRepeatChar:
        m_State = State::kAvatarRepeatCount;
        m_RepeatChar = c == 0xFF ? ' ' : c;
        raw(m_RepeatChar);
        continue;
      case State::kAvatarRepeatCount:
        m_State = State::kText;
        if (c == 0xFF) {
          raw(254);
          Text(m_RepeatChar, wire, screen);
        } else {
          raw(c);
        }
        continue;
    }
  }
}
