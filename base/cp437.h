#pragma once
// Code page 437, the character set of the door's screens and files, and its Unicode glyphs for
// terminals that speak UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character that shows CP437 byte b (control bytes as their PC glyphs; 0 as blank).
char32_t Cp437ToUnicode(std::uint8_t b);

// The CP437 byte showing the Unicode character c, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t c);

// Appends the UTF-8 encoding of c to out.
void AppendUtf8(char32_t c, std::string& out);

// CP437 text as UTF-8 glyphs.
std::string Cp437ToUtf8(std::string_view text);
