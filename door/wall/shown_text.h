#pragma once
// Texts from outside (oneliners, user names, league packets, drop files) as they may be shown
// or stored: every control byte (below 0x20, and 0x7F) becomes a blank, so no text can move the
// caller's cursor or change a terminal setting.

#include <cstddef>
#include <string>

// The byte as shown: a blank for a control byte.
inline char ShownChar(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b < 0x20 || b == 0x7F) ? ' ' : c;
}

// The text up to its zero byte, at most maxLength bytes, with control bytes made blanks.
std::string ShownText(const char* text, std::size_t maxLength);

// The same in place, up to the zero byte.
void BlankControlBytes(char* text);
