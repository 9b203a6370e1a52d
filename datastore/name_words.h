#pragma once
// User names eight bytes at a time: the ASCII letter case folding they are compared with, and
// the length of a name field.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight bytes with the ASCII letters a-z made capitals, every other byte as it was.
inline std::uint64_t FoldWord(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t low7 = x & ~kHigh;
  const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'a');    // high bit: byte >= 'a'
  const std::uint64_t aboveZ = low7 + kOnes * (0x80 - 'z' - 1);  // high bit: byte > 'z'
  const std::uint64_t lower = atLeastA & ~aboveZ & ~x & kHigh;   // and below 0x80
  return x ^ (lower >> 2);                                       // clears bit 5 (0x20)
}

// strnlen of a name field (40 characters and a terminator, readable for 40 bytes) up to its 40
// characters: the lowest byte whose high bit the subtraction sets, and that had it clear, is the
// first zero (bytes above it may show falsely).
inline std::size_t NameFieldLength(const std::uint8_t* field) {
  constexpr std::size_t kMaxLength = 40;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (std::size_t at = 0; at < kMaxLength; at += 8) {
    std::uint64_t x;
    std::memcpy(&x, field + at, sizeof x);
    const std::uint64_t zero = (x - kOnes) & ~x & kHigh;
    if (zero != 0)
      return at + static_cast<std::size_t>(std::countr_zero(zero) / 8);
  }
  return kMaxLength;
}
