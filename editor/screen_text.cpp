#include "editor/screen_text.h"

#include <cstdarg>
#include <cstdio>

void PutAt(Console& console, int col, int row, std::uint8_t attr, std::string_view text) {
  console.SetAttr(attr);
  console.GotoXY(col, row);
  console.PutText(text);
}

int ReadEditorKey(Console& console) {
  const int key = console.ReadKey();
  return key == kKeyExtended ? console.ReadKey() : key;
}

std::string Showable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F)
      c = ' ';
  }
  return shown;
}

std::string Format(const char* format, ...) {
  char buffer[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}
