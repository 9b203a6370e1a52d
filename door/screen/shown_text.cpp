/*
 * Turns control bytes into blanks for the screen, in a copy of at most maxLength characters or in
 * place.
 */
#include "door/screen/shown_text.h"

namespace {

char Shown(char c) {
  // Where char is signed, bytes above 0x7F would otherwise compare below 0x20 and be blanked.
  const unsigned char b = static_cast<unsigned char>(c);
  return (b < 0x20 || b == 0x7F) ? ' ' : c;
}

}  // namespace

std::string ShownText(const char* text, std::size_t maxLength) {
  std::string shown;
  if (text == nullptr) {
    return shown;
  }
  for (std::size_t i = 0; i < maxLength && text[i] != '\0'; ++i) {
    shown.push_back(Shown(text[i]));
  }
  return shown;
}

void BlankControlBytes(char* text) {
  if (text == nullptr) {
    return;
  }
  for (; *text != '\0'; ++text) {
    *text = Shown(*text);
  }
}
