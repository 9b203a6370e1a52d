#include "editor/editor_banner.h"

#include "editor/screen_text.h"

namespace {

// QUILLBOARD in half and full blocks (CP437 219, 220, 223), one string per screen row.
// Q     U     I   L     L     B     O     A     R     D
constexpr const char* kLogo[4] = {
    "\xDC\xDF\xDF\xDF\xDC  \xDB   \xDB \xDF\xDB\xDF \xDB     \xDB     \xDB\xDF\xDF\xDF\xDC "
    "\xDC\xDF\xDF\xDF\xDC \xDC\xDF\xDF\xDF\xDC \xDB\xDF\xDF\xDF\xDC \xDB\xDF\xDF\xDF\xDC",
    "\xDB   \xDB  \xDB   \xDB  \xDB  \xDB     \xDB     \xDB\xDC\xDC\xDC\xDF \xDB   \xDB "
    "\xDB\xDC\xDC\xDC\xDB \xDB\xDC\xDC\xDC\xDF \xDB   \xDB",
    "\xDB  \xDC\xDB  \xDB   \xDB  \xDB  \xDB     \xDB     \xDB   \xDB \xDB   \xDB \xDB   \xDB "
    "\xDB  \xDF\xDC \xDB   \xDB",
    " \xDF\xDF\xDF\xDF\xDC \xDF\xDC\xDC\xDC\xDF \xDC\xDB\xDC \xDB\xDC\xDC\xDC\xDC "
    "\xDB\xDC\xDC\xDC\xDC \xDB\xDC\xDC\xDC\xDF \xDF\xDC\xDC\xDC\xDF \xDB   \xDB \xDB   \xDB "
    "\xDB\xDC\xDC\xDC\xDF",
};
// Light blue at the top fading to blue, as the shade runs beside it fade from white to grey.
constexpr std::uint8_t kLogoColours[4] = {0x0B, 0x09, 0x09, 0x01};
constexpr std::uint8_t kShadeColours[4] = {0x0F, 0x07, 0x07, 0x08};
constexpr int kLogoColumn = 12;

}  // namespace

void ShowEditorBanner(Console& console) {
  console.SetWindow(1, Console::kRows);
  console.SetAttr(0x07);
  console.ClearWindow();
  for (int line = 0; line < 4; ++line) {
    const int row = 2 + line;
    PutAt(console, 5, row, kShadeColours[line], "\xB0\xB1\xB2");
    PutAt(console, kLogoColumn, row, kLogoColours[line], kLogo[line]);
    PutAt(console, 73, row, kShadeColours[line], "\xB2\xB1\xB0");
  }
  PutAt(console, 5, 7, 0x07, kEditorTitle);
}
