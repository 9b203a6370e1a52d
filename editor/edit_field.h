#pragma once
// The editor's line editor for text and number fields. Each character of the template decides
// which key may stand at its position:
//   #  a digit                      %  a digit or a space
//   9  a digit, + - or .            ?  any key from the space on
//   A  a letter or a space          *  a printable character, space to ~
//   H  a hexadecimal digit          T  a digit, space, ( ) or -
//   U  upper case: a letter, made upper case, or a space
//   L  lower case: a letter, made lower case, or a space
//   X  a letter or a digit          Y  Y N y or n
// Letters are the ASCII letters.

#include <string>
#include <string_view>

#include "console/window/console.h"

// The key as it is stored at a position of template character t (U and L change the case), or
// -1 when t refuses it.
int AcceptFieldKey(char t, int key);

// Edits *buffer at (col, row) of the window in the console's current attribute. The text starts
// as *buffer when startFromBuffer, else empty; the field is as long as the template. Enter keeps
// the text in *buffer and returns true; Escape, or the end of input, returns false and leaves
// *buffer as it was. Backspace removes the last character. Keys with two codes (Delete, the
// arrows) are ignored.
bool EditField(Console& console, std::string* buffer, std::string_view fieldTemplate, int col,
               int row, bool startFromBuffer);
