#pragma once
// Reading of one setting value by its kind, shared by the configuration keywords and the door's
// command-line options (settings.h describes the kinds).

#include <cstddef>
#include <cstdint>
#include <cstring>

// ON or TRUE in any case; everything else, nullptr included, is off.
bool ReadFlag(const char* value);

// Decimal with optional sign after leading blanks, up to the first non-digit; the low 16 bits.
// No digits (or nullptr) gives 0.
std::int16_t ReadNumber(const char* value);

// A Number seen as unsigned: 0 to 65535.
std::uint16_t ReadSecurity(const char* value);

// The first character of the value, 0 when it is empty.
char ReadKey(const char* value);

// Copies the value into a fixed field, cut after N - 1 characters and always terminated.
template <std::size_t N>
void CopyCut(char (&field)[N], const char* value) {
  std::size_t length = value ? strnlen(value, N - 1) : 0;
  std::memcpy(field, value ? value : "", length);
  std::memset(field + length, 0, N - length);
}

// Equal ignoring the case of the ASCII letters.
bool EqualsIgnoringCase(const char* a, const char* b);
