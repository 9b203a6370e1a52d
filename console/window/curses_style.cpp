#include "console/window/curses_style.h"

CursesStyle StyleForAttr(std::uint8_t attr, ColourDepth depth) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  CursesStyle style;
  style.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::kNone:
      style.bold = (foreground & 8) != 0;
      style.reverse = background != 0;
      break;
    case ColourDepth::kEight:
      style.bold = (foreground & 8) != 0;
      style.foreground = PcToCursesColour(foreground);
      style.background = PcToCursesColour(background);
      style.pair = static_cast<short>(background * 8 + ((foreground & 7) ^ 7));
      break;
    case ColourDepth::kSixteen:
      style.foreground = static_cast<short>(PcToCursesColour(foreground) + (foreground & 8));
      style.background = PcToCursesColour(background);
      style.pair = static_cast<short>(background * 16 + (foreground ^ 7));
      break;
  }
  return style;
}
