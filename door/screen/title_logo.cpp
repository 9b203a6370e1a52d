#include "door/screen/title_logo.h"

#include <cstring>

#include "door/screen/builtin_screens.h"
#include "door/screen/colour_sweep.h"
#include "doorkit/kit.h"

namespace {

constexpr unsigned char kFullBlock = 219;
constexpr unsigned char kLowerHalf = 220;
constexpr unsigned char kUpperHalf = 223;
constexpr unsigned char kLightShade = 176;
constexpr int kShadowColour = 8;

// Four rows of the banner, "#" a stroke, "." nothing; letters two columns apart.
// Q, U, I, L, L, B, O, A, R, D.
constexpr const char* kBanner[4] = {
    ".###.  #...#  ###  #....  #....  ####.  .###.  .###.  ####.  ####.",
    "#...#  #...#  .#.  #....  #....  ####.  #...#  #...#  #...#  #...#",
    "#..##  #...#  .#.  #....  #....  #...#  #...#  #####  ####.  #...#",
    ".####  .###.  ###  #####  #####  ####.  .###.  #...#  #..#.  ####.",
};
constexpr int kBannerRow = 2;
constexpr int kBannerColumn = 3;

bool Stroke(int row, int column) {
  const int width = static_cast<int>(std::strlen(kBanner[row]));
  return column >= 0 && column < width && kBanner[row][column] == '#';
}

}  // namespace

void DrawTitleLogo(const Settings& settings) {
  const TitleStyleColours& style = CurrentTitleStyle(settings);
  const int dark = StyleColour(style, 0);
  const int light = StyleColour(style, 1);
  const int width = static_cast<int>(std::strlen(kBanner[0]));
  for (int row = 0; row < 4; ++row) {
    // Each run of cells is placed with the cursor, so the gaps keep what is under them.
    bool placed = false;
    for (int column = 0; column <= width; ++column) {
      unsigned char glyph = 0;
      int attribute = 0;
      if (Stroke(row, column)) {
        // A top row of lower halves in the dark colour, a body of the light colour on the dark
        // one, and a bottom row of upper halves that fades into the dark colour.
        if (row == 0) {
          glyph = kLowerHalf;
          attribute = dark;
        } else {
          glyph = row == 3 ? kUpperHalf : kFullBlock;
          attribute = light + 16 * (dark & 0x07);
        }
      } else if (row > 0 && Stroke(row - 1, column - 1)) {
        // The shadow falls down and to the right of a stroke.
        glyph = kLightShade;
        attribute = kShadowColour;
      }
      if (glyph == 0) {
        placed = false;
        continue;
      }
      if (!placed) {
        KitSetCursor(kBannerRow + row, kBannerColumn + column);
        placed = true;
      }
      KitSetAttribute(attribute);
      KitPutChar(static_cast<char>(glyph));
    }
  }
  KitSetCursor(6, 23);
  WriteColourSweep(kTagline, style, 1, kNoBlink, kNoBlink);
}
