#include "ftn/fido_address.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at]))
    ++at;
}

// A decimal number of at most 65535 at text[at], after blanks; false (at unchanged) otherwise.
bool ReadNumber(std::string_view text, std::size_t& at, std::uint16_t& value) {
  std::size_t pos = at;
  SkipBlanks(text, pos);
  std::uint32_t number = 0;
  std::size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    number = number * 10 + static_cast<std::uint32_t>(text[pos] - '0');
    if (number > 0xFFFF)
      return false;
    ++pos;
    ++digits;
  }
  if (digits == 0)
    return false;
  value = static_cast<std::uint16_t>(number);
  at = pos;
  return true;
}

}  // namespace

int ScanNumberFields(std::string_view text, std::string_view separators,
                     std::uint16_t* const* fields, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      char separator = i - 1 < static_cast<int>(separators.size()) ? separators[i - 1] : ' ';
      if (separator == ' ') {
        SkipBlanks(text, at);
      } else {
        if (at >= text.size() || text[at] != separator)
          return i;
        ++at;
      }
    }
    if (!ReadNumber(text, at, *fields[i]))
      return i;
  }
  return count;
}

FidoAddress ParseFidoAddress(std::string_view text) {
  FidoAddress address;
  std::uint16_t* const fields[] = {&address.zone, &address.net, &address.node, &address.point};
  ScanNumberFields(text, ":/.", fields, 4);
  return address;
}
