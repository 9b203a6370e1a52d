#pragma once
// Fixed-width text fields of the records the league sends and stores: at most size - 1
// characters, zero-terminated, zeros after the terminator.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Writes all size bytes: the text (cut to size - 1 characters), then zeros.
inline void PutTextField(std::uint8_t* out, int size, const std::string& text) {
  std::memset(out, 0, static_cast<std::size_t>(size));
  std::memcpy(out, text.data(), std::min(text.size(), static_cast<std::size_t>(size - 1)));
}

// The text up to its terminator, or size - 1 characters when the terminator is missing.
inline std::string GetTextField(const std::uint8_t* in, int size) {
  const char* text = reinterpret_cast<const char*>(in);
  return std::string(text, strnlen(text, static_cast<std::size_t>(size - 1)));
}
