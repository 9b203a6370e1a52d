/*
 * Turns control bytes into blanks, in a copy or in place, and takes a null pointer as empty text.
 */
#include "door/wall/shown_text.h"

std::string ShownText(const char* text, std::size_t maxLength) {
  std::string shown;
  if (text == nullptr) {
    return shown;
  }
  // The length is tested first, so text needs no zero byte within maxLength.
  for (std::size_t i = 0; i < maxLength && text[i] != '\0'; ++i) {
    shown.push_back(ShownChar(text[i]));
  }
  return shown;
}

void BlankControlBytes(char* text) {
  if (text == nullptr) {
    return;
  }
  for (; *text != '\0'; ++text) {
    *text = ShownChar(*text);
  }
}
