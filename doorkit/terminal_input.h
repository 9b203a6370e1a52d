#pragma once
// The terminal layer, input side: turns the bytes that arrive from the caller into keys.
//
// Telnet commands are removed (remote modes); CR, LF, CR LF and CR NUL each become one Enter
// (13); other NUL bytes are dropped; a UTF-8 terminal's characters become their CP437 bytes
// (characters CP437 lacks are dropped). Everything else is passed on as it came, so arrow keys
// stay ESC [ A to D and Backspace stays 8 or 127.

#include <string>
#include <string_view>

#include "doorkit/telnet_filter.h"

class TerminalInput {
 public:
  TerminalInput(bool telnet, bool utf8) : m_Telnet(telnet), m_Utf8(utf8) {}

  // Appends the keys in bytes to keys.
  void Decode(std::string_view bytes, std::string& keys);

 private:
  void Key(unsigned char c, std::string& keys);

  bool m_Telnet;
  bool m_Utf8;
  TelnetFilter telnet_filter_;
  bool m_AfterCr = false;
  char32_t m_Utf8Value = 0;
  int m_Utf8Pending = 0;
};
