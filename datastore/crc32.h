#pragma once
// CRC-32 of ZIP and IEEE 802.3: reflected polynomial 0xEDB88320, register starting at
// 0xFFFFFFFF, result complemented. Guards the user records and the league packets.

#include <cstddef>
#include <cstdint>

// The CRC-32 of a block that ends with its own CRC-32 (little-endian) is always this value.
constexpr std::uint32_t kCrc32Residue = 0x2144DF1C;

// The 256 registers of the byte-wise algorithm: entry k is k shifted eight times through the
// polynomial. Seven more tables derived from it let Crc32 take eight bytes a step (the result is
// that of the byte-wise algorithm); the user-file scans check every record, so this matters.
class Crc32Table {
 public:
  Crc32Table();
  std::uint32_t operator[](std::uint8_t index) const { return m_aEntry[0][index]; }
  // Entry of table t (0 is the byte-wise table): byte index followed by t zero bytes.
  std::uint32_t Slice(int t, std::uint8_t index) const { return m_aEntry[t][index]; }

 private:
  std::uint32_t m_aEntry[8][256];
};

// The carry-less-multiply form where the processor has it, else the tables.
std::uint32_t Crc32(const Crc32Table& table, const void* bytes, std::size_t count);

// The two forms on their own, so that tests can hold each to the byte-wise rule. The carry-less
// form may only be called when Crc32HasCarrylessMultiply().
std::uint32_t Crc32ByTable(const Crc32Table& table, const void* bytes, std::size_t count);
bool Crc32HasCarrylessMultiply();
std::uint32_t Crc32ByCarrylessMultiply(const Crc32Table& table, const void* bytes,
                                       std::size_t count);

// The same with a table built once for the process.
std::uint32_t Crc32(const void* bytes, std::size_t count);

// Crc32 of each of count blocks of size bytes that follow each other from bytes, into crcs: the
// form is chosen once for all of them, and the blocks' work overlaps in the processor.
void Crc32OfEach(const Crc32Table& table, const void* bytes, std::size_t size, std::size_t count,
                 std::uint32_t* crcs);

// Crc32 of blocks that end in the same number of zero bytes: the zeros are taken in one step of
// four table lookups (feeding zeros is linear in the register) instead of one a byte.
class Crc32WithZeros {
 public:
  Crc32WithZeros(const Crc32Table& table, std::size_t zeros);
  // The CRC-32 of the count bytes at bytes followed by the zeros.
  std::uint32_t operator()(const void* bytes, std::size_t count) const;

 private:
  const Crc32Table& m_Table;
  std::uint32_t m_aAfterZeros[4][256];  // the register after the zeros from byte k of it alone
};
