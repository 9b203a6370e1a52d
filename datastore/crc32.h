#pragma once
// CRC-32 of ZIP and IEEE 802.3: reflected polynomial 0xEDB88320, register starting at
// 0xFFFFFFFF, result complemented. Guards the user records and the league packets.

#include <cstddef>
#include <cstdint>

// The CRC-32 of a block that ends with its own CRC-32 (little-endian) is always this value.
constexpr std::uint32_t kCrc32Residue = 0x2144DF1C;

// The 256 registers of the byte-wise algorithm: entry k is k shifted eight times through the
// polynomial.
class Crc32Table {
 public:
  Crc32Table();
  std::uint32_t operator[](std::uint8_t index) const { return m_aEntry[index]; }

 private:
  std::uint32_t m_aEntry[256];
};

std::uint32_t Crc32(const Crc32Table& table, const void* bytes, std::size_t count);

// The same with a table built once for the process.
std::uint32_t Crc32(const void* bytes, std::size_t count);
