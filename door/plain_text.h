#pragma once
// Texts that arrive from outside (drop files, the user file) are shown, logged and stored
// without control characters, so that no caller can move another caller's cursor or colour.

#include <string>
#include <string_view>

// text with every byte below 0x20, and 0x7F, replaced by a blank.
std::string WithoutControlCharacters(std::string_view text);
