#include "console/window/key_translation.h"

#include <curses.h>

#include "console/window/console.h"

namespace {

int ScanCodeOf(int key) {
  switch (key) {
    case KEY_DC:
      return kScanDelete;
    case KEY_IC:
      return kScanInsert;
    case KEY_UP:
      return kScanUp;
    case KEY_DOWN:
      return kScanDown;
    case KEY_LEFT:
      return kScanLeft;
    case KEY_RIGHT:
      return kScanRight;
    case KEY_HOME:
      return kScanHome;
    case KEY_END:
      return kScanEnd;
    case KEY_PPAGE:
      return kScanPageUp;
    case KEY_NPAGE:
      return kScanPageDown;
    default:
      break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10))
    return kScanF1 + (key - KEY_F(1));
  return -1;
}

}  // namespace

void TranslateCursesKey(int key, std::vector<int>* codes) {
  switch (key) {
    case KEY_BACKSPACE:
    case 127:
    case 8:
      codes->push_back(kKeyBackspace);
      return;
    case KEY_ENTER:
    case '\n':
    case '\r':
      codes->push_back(kKeyEnter);
      return;
    default:
      break;
  }
  if (key >= 0 && key <= 255) {
    // A NUL byte would read as the first code of an extended key.
    if (key != 0)
      codes->push_back(key);
    return;
  }
  const int scan = ScanCodeOf(key);
  if (scan >= 0) {
    codes->push_back(kKeyExtended);
    codes->push_back(scan);
  }
}
