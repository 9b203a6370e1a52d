#include "door/interbbs/payload_encoding.h"

namespace {

constexpr std::size_t kBytesPerLine = 35;

}  // namespace

std::string EncodePayload(const std::uint8_t* record, std::size_t size) {
  std::string text;
  text.reserve(size * 2 + size / kBytesPerLine + 1);
  for (std::size_t i = 0; i < size; ++i) {
    text += static_cast<char>((record[i] & 0x3F) | 0x40);
    text += static_cast<char>(((record[i] & 0xC0) >> 2) | 0x40);
    if ((i + 1) % kBytesPerLine == 0)
      text += '\r';
  }
  text += '\r';
  return text;
}

std::size_t DecodePayload(std::string_view text, std::uint8_t* out, std::size_t size) {
  std::size_t at = text.find('$');
  if (at == std::string_view::npos)
    return 0;
  std::size_t decoded = 0;
  bool haveLow = false;
  std::uint8_t low = 0;
  for (++at; at < text.size() && decoded < size; ++at) {
    auto c = static_cast<std::uint8_t>(text[at]);
    if (c == '$' || c == 0)
      break;
    if (c < 0x40 || c > 0x7F)
      continue;
    if (!haveLow) {
      low = c & 0x3F;
      haveLow = true;
    } else {
      out[decoded++] = static_cast<std::uint8_t>(low | ((c & 0x30) << 2));
      haveLow = false;
    }
  }
  return decoded;
}
