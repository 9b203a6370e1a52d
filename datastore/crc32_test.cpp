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
