#pragma once
// Colour words to a PC text attribute (foreground bits 0-3, background bits 4-6, blink bit 7).
//
// Starts from 7 (light grey on black). Words are split at blanks and tabs and compared in upper
// case, cut to 39 characters: BLACK 0, BLUE 1, GREEN 2, CYAN 3, RED 4, MAGENTA 5, YELLOW and
// BROWN 6, WHITE and GREY 7. The first colour word sets the foreground, every later one the
// background; BRIGHT sets bit 3, FLASHING bit 7; any other word (ON, say) is ignored.
// "BRIGHT WHITE ON BLUE" gives 31, "FLASHING RED" 132, an empty text 7.

#include <cstdint>

std::uint8_t KitColourFromName(const char* text);
