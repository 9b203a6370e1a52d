#pragma once
// The text of a field of an echomail post as the wall can show it: what other programs put in
// for their own screens taken out, the characters brought to code page 437.

#include <string>
#include <string_view>
#include <vector>

// How the post's bytes are to be read, from its CHRS kludge.
enum class EchoCharset { Cp437, Utf8, Latin1 };

// The charset a CHRS kludge's value names ("UTF-8 4", "CP437 2", "LATIN-1 2"); CP437 for any
// other.
EchoCharset CharsetOfChrs(std::string_view value);

struct CleanText {
  std::string text;  // CP437, no control characters, no leading or trailing blanks
  int colour = -1;   // the first foreground pipe colour code (|00 to |15), -1 when none
};

// Removes ANSI escape sequences, pipe codes (|00 to |23 colours, other |XX codes of two digits
// or capitals, |[X## cursor codes) and control characters (a tab becomes a blank), then brings
// the text from charset to CP437 (a character without a CP437 glyph, or a broken UTF-8
// sequence, becomes '?').
CleanText CleanEchoText(std::string_view raw, EchoCharset charset);

// text cut into lines of at most width characters, each break at the last blank that fits
// (a word longer than width is cut); blanks around the breaks are dropped.
std::vector<std::string> WrapAtWord(std::string_view text, std::size_t width);
