#pragma once
// How a PC text attribute is drawn with ncurses on a terminal of a given colour depth.

#include <cstdint>

struct CursesStyle {
  short pair = 0;        // colour pair number; pair 0 is light grey on black
  short foreground = 7;  // curses colour numbers of the pair
  short background = 0;
  bool bold = false;  // bright foreground on terminals with 8 colours
  bool blink = false;
  bool reverse = false;  // a coloured background on a terminal without colours
};

enum class ColourDepth {
  kNone,     // no colours: bright as bold, a coloured background as reverse video
  kEight,    // 8 colours and 64 pairs: bright foreground as bold
  kSixteen,  // 16 colours and at least 128 pairs: bright foreground as colours 8-15
};

// PC colours are numbered blue-green-red, curses colours red-green-blue.
constexpr short PcToCursesColour(int pc) {
  constexpr short kTable[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kTable[pc & 7];
}

// The style of attr. Pair numbers are chosen so that every pair needed is distinct and the
// attribute 7 (light grey on black) uses pair 0.
CursesStyle StyleForAttr(std::uint8_t attr, ColourDepth depth);
