#include "datastore/crc32.h"

#include <cstring>

#include <gtest/gtest.h>

#include "datastore/little_endian.h"

TEST(Crc32, CheckValueOfTheNineDigits) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(Crc32, TableEntries) {
  Crc32Table table;
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(Crc32, ABlockEndingInItsOwnCrcGivesTheResidue) {
  std::uint8_t block[114] = {'a', 'b', 'c'};
  PutUint32(block + 110, Crc32(block, 110));
  EXPECT_EQ(Crc32(block, 114), kCrc32Residue);
  block[5] ^= 1;
  EXPECT_NE(Crc32(block, 114), kCrc32Residue);
}

// Both forms (the tables, and the carry-less multiply where the processor has it) and the chosen
// one against the plain byte-wise rule, for every length up to a few lanes past the 64-byte
// steps and every alignment within a 16-byte load.
TEST(Crc32, AgreesWithTheByteWiseRule) {
  Crc32Table table;
  std::uint8_t data[16 + 400];
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  const bool carryless = Crc32HasCarrylessMultiply();
  for (std::size_t start = 0; start < 16; ++start) {
    for (std::size_t length = 0; start + length <= sizeof data; ++length) {
      std::uint32_t reg = 0xFFFFFFFFu;
      for (std::size_t i = 0; i < length; ++i) {
        reg = (reg >> 8) ^ table[static_cast<std::uint8_t>(reg ^ data[start + i])];
      }
      ASSERT_EQ(Crc32ByTable(table, data + start, length), ~reg) << start << " " << length;
      ASSERT_EQ(Crc32(table, data + start, length), ~reg) << start << " " << length;
      if (carryless) {
        ASSERT_EQ(Crc32ByCarrylessMultiply(table, data + start, length), ~reg)
            << start << " " << length;
      }
    }
  }
}

// Blocks of all-ones and all-zeros bytes reach every bit of the folding constants.
TEST(Crc32, AgreesOnUniformBlocks) {
  if (!Crc32HasCarrylessMultiply())
    GTEST_SKIP() << "no carry-less multiply on this processor";
  Crc32Table table;
  for (std::uint8_t fill : {0x00, 0xFF, 0x80, 0x01}) {
    std::uint8_t data[1000];
    std::memset(data, fill, sizeof data);
    for (std::size_t length : {64u, 114u, 128u, 1000u}) {
      EXPECT_EQ(Crc32ByCarrylessMultiply(table, data, length), Crc32ByTable(table, data, length))
          << int(fill) << " " << length;
    }
  }
}

// Each block of a run gets the CRC that a call for it alone gives, on both sides of the sizes
// where the carry-less form starts and where its 16-byte steps end.
TEST(Crc32, EachOfManyBlocksAsAlone) {
  Crc32Table table;
  std::uint8_t data[7 * 130];
  for (std::size_t i = 0; i < sizeof data; ++i)
    data[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
  for (std::size_t size : {1u, 7u, 63u, 64u, 65u, 79u, 80u, 114u, 130u}) {
    std::uint32_t crcs[7];
    Crc32OfEach(table, data, size, 7, crcs);
    for (std::size_t b = 0; b < 7; ++b)
      EXPECT_EQ(crcs[b], Crc32ByTable(table, data + b * size, size)) << size << " " << b;
  }
}

// The zeros taken in one step give what feeding them byte by byte gives, whichever form takes
// the bytes before them.
TEST(Crc32, ZerosAfterABlockInOneStep) {
  Crc32Table table;
  struct Case {
    std::size_t count, zeros;
  };
  for (const Case c : {Case{0, 0}, Case{0, 5}, Case{5, 3}, Case{63, 20}, Case{64, 0}, Case{96, 14},
                       Case{100, 14}, Case{112, 2}}) {
    std::uint8_t data[160] = {};
    for (std::size_t i = 0; i < c.count; ++i)
      data[i] = static_cast<std::uint8_t>(i * 91 + 7);
    const Crc32WithZeros withZeros(table, c.zeros);
    EXPECT_EQ(withZeros(data, c.count), Crc32ByTable(table, data, c.count + c.zeros))
        << c.count << " " << c.zeros;
  }
}
