#include "door/config/config_values.h"

namespace {

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b))
      return false;
  }
  return *a == *b;
}

bool ReadFlag(const char* value) {
  return value && (EqualsIgnoringCase(value, "ON") || EqualsIgnoringCase(value, "TRUE"));
}

std::int16_t ReadNumber(const char* value) {
  if (!value)
    return 0;
  while (IsLeadingBlank(*value))
    ++value;
  bool negative = false;
  if (*value == '+' || *value == '-')
    negative = *value++ == '-';
  // The number wraps at 16 bits, whatever the number of digits (65536 reads as 0).
  std::uint16_t number = 0;
  for (; *value >= '0' && *value <= '9'; ++value)
    number = static_cast<std::uint16_t>(number * 10u + static_cast<unsigned>(*value - '0'));
  if (negative)
    number = static_cast<std::uint16_t>(0u - number);
  return static_cast<std::int16_t>(number);
}

std::uint16_t ReadSecurity(const char* value) {
  return static_cast<std::uint16_t>(ReadNumber(value));
}

char ReadKey(const char* value) {
  return value ? value[0] : '\0';
}
