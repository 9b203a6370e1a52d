#pragma once
// Small helpers the editor's screens draw with.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/window/console.h"

// Writes text at a column and row of the window in attr.
void PutAt(Console& console, int col, int row, std::uint8_t attr, std::string_view text);

// Reads one key; the 0 that comes before a second code is dropped, so the Delete key reads as
// 83 (as a capital S does). kKeyEndOfInput when the terminal has gone.
int ReadEditorKey(Console& console);

// Text from a data file as it may be shown: control characters become blanks.
std::string Showable(std::string_view text);

// printf into a std::string, for the screens' fixed number formats.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
