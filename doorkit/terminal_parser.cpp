#include "doorkit/terminal_parser.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxParams = 16;
constexpr int kMaxParamValue = 9999;

}  // namespace

void TerminalParser::Reset() {
  m_State = State::kText;
  m_Params.values.clear();
}

bool TerminalParser::ControlByte(std::uint8_t c, TerminalActions& actions) {
  switch (c) {
    case 0:
    case 7:
      return true;  // NUL and BEL show nothing
    case 8:
    case 9:
    case 10:
    case 13:
      actions.Control(c);
      return true;
    case 27:
      m_State = State::kEscape;
      return true;
    default:
      return false;
  }
}

void TerminalParser::EscapeByte(std::uint8_t c, TerminalActions& actions) {
  if (c < 0x20 && c != 27) {  // controls inside a sequence act at once (VT100)
    ControlByte(c, actions);
    return;
  }
  m_State = State::kText;
  switch (c) {
    case '[':
      m_State = State::kCsi;
      m_Params.values.clear();
      m_ParamStarted = false;
      m_PrivateCsi = false;
      return;
    case '7':
    case '8':
    case 'c':
    case 'D':
    case 'E':
    case 'M':
      actions.Escape(c);
      return;
    case 27:
      m_State = State::kEscape;
      return;
    default:
      return;  // other escapes (charset selection and such) are ignored
  }
}

void TerminalParser::CsiByte(std::uint8_t c, TerminalActions& actions) {
  std::vector<int>& values = m_Params.values;
  if (c < 0x20) {
    if (c == 27)
      m_State = State::kEscape;
    else
      ControlByte(c, actions);
    return;
  }
  if (c >= '0' && c <= '9') {
    if (!m_ParamStarted) {
      m_ParamStarted = true;
      m_ParamSkipped = values.size() >= kMaxParams;
      if (!m_ParamSkipped)
        values.push_back(0);
    }
    if (!m_ParamSkipped)
      values.back() = std::min(values.back() * 10 + (c - '0'), kMaxParamValue);
    return;
  }
  if (c == ';') {
    if (!m_ParamStarted && values.size() < kMaxParams)
      values.push_back(-1);
    m_ParamStarted = false;
    return;
  }
  if (c >= 0x3C && c <= 0x3F) {  // private markers: < = > ?
    m_PrivateCsi = true;
    return;
  }
  if (c >= 0x20 && c <= 0x2F)  // intermediate bytes
    return;
  m_State = State::kText;
  if (c >= 0x40 && c <= 0x7E && !m_PrivateCsi)
    actions.Csi(c, m_Params);
}

void TerminalParser::Feed(std::uint8_t c, TerminalActions& actions) {
  switch (m_State) {
    case State::kText:
      break;
    case State::kEscape:
      EscapeByte(c, actions);
      return;
    case State::kCsi:
      CsiByte(c, actions);
      return;
    case State::kAvatarV:
      m_AvatarCommand = c;
      m_AvatarArgCount = 0;
      m_AvatarArgsWanted = c == 1 ? 1 : c == 8 ? 2 : 0;
      if (m_AvatarArgsWanted == 0) {
        m_State = State::kText;
        actions.AvatarCommand(c, m_AvatarArgs);
      } else {
        m_State = State::kAvatarArgs;
      }
      return;
    case State::kAvatarArgs:
      m_AvatarArgs[m_AvatarArgCount++] = c;
      if (m_AvatarArgCount == m_AvatarArgsWanted) {
        m_State = State::kText;
        actions.AvatarCommand(m_AvatarCommand, m_AvatarArgs);
      }
      return;
    case State::kAvatarRepeat:
      m_AvatarArgs[m_AvatarArgCount++] = c;
      if (m_AvatarArgCount == 2) {
        m_State = State::kText;
        actions.AvatarRepeat(m_AvatarArgs[0], m_AvatarArgs[1]);
      }
      return;
  }

  if (ControlByte(c, actions))
    return;
  if (c == 12) {
    if (m_Avatar)
      actions.AvatarClearScreen();
    else
      actions.FormFeed();
    return;
  }
  if (m_Avatar) {
    if (c == 22) {
      m_State = State::kAvatarV;
      return;
    }
    if (c == 25) {
      m_State = State::kAvatarRepeat;
      m_AvatarArgCount = 0;
      return;
    }
  }
  actions.Glyph(c);
}
