#include "doorkit/terminal_input.h"

#include "base/cp437.h"

void TerminalInput::Decode(std::string_view bytes, std::string& keys) {
  std::string data;
  if (m_Telnet) {
    telnet_filter_.Filter(bytes, data);
    bytes = data;
  }
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (!m_Utf8 || c < 0x80) {
      m_Utf8Pending = 0;
      Key(c, keys);
      continue;
    }
    if (c >= 0xC0) {
      m_Utf8Pending = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      m_Utf8Value = c & (0x3F >> m_Utf8Pending);
      continue;
    }
    if (m_Utf8Pending == 0)
      continue;  // a stray continuation byte
    m_Utf8Value = (m_Utf8Value << 6) | (c & 0x3F);
    if (--m_Utf8Pending == 0) {
      int b = UnicodeToCp437(m_Utf8Value);
      if (b > 0)
        Key(static_cast<unsigned char>(b), keys);
    }
  }
}

void TerminalInput::Key(unsigned char c, std::string& keys) {
  bool wasAfterCr = m_AfterCr;
  m_AfterCr = false;
  if (c == '\n' || c == 0) {
    if (!wasAfterCr && c == '\n')
      keys.push_back('\r');
    return;
  }
  if (c == '\r')
    m_AfterCr = true;
  keys.push_back(static_cast<char>(c));
}
