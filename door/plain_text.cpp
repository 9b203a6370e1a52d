#include "door/plain_text.h"

std::string WithoutControlCharacters(std::string_view text) {
  std::string plain(text);
  for (char& c : plain) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      c = ' ';
    }
  }
  return plain;
}
