#pragma once
// The ASCII letter case folding that user names are compared with, eight bytes at a time.

#include <cstdint>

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
