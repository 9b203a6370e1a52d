/*
 * Compares FormatRevisionHeader with headers that the shared fixtures build independently, then
 * checks single offsets and reads the revision back through GetHeaderRevision.
 */
#include "datastore/revision_header.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/data_file_bytes.h"

namespace {

// Built from the layout by the shared fixtures: LF, 19 blanks, FE FE FE, title, FE FE FE, LF,
// zero.
std::vector<std::uint8_t> HandBuiltHeader(const char* title, std::uint8_t revision) {
  return testkit::ToVector(testkit::RevisionHeader(title, revision));
}

}  // namespace

TEST(RevisionHeader, DataFileRevisionTwo) {
  std::vector<std::uint8_t> header(83, 0);
  FormatRevisionHeader(header.data(), kDataFileTitle, 2);
  EXPECT_EQ(header, HandBuiltHeader(" Quillboard Data File - Revision 2 ", 2));
  EXPECT_EQ(header[0], 0x0A);
  EXPECT_EQ(header[20], 0xFE);
  // The title starts after 1 + 19 + 3 = 23 bytes and is 35 long, so it ends at 57, with the
  // closing marks at 58 to 60.
  EXPECT_EQ(header[23], ' ');
  EXPECT_EQ(header[57], ' ');
  EXPECT_EQ(header[58], 0xFE);
  EXPECT_EQ(header[60], 0xFE);
  EXPECT_EQ(header[61], 0x0A);
  EXPECT_EQ(header[62], 0x00);
  EXPECT_EQ(GetHeaderRevision(header.data()), 2);
}

TEST(RevisionHeader, UserFileTitlesAndUntouchedTail) {
  // A nonzero fill makes stray writes visible: the terminator is at 62, and what follows up to 79
  // must stay 0x55.
  std::vector<std::uint8_t> header(83, 0x55);
  FormatRevisionHeader(header.data(), kUserFileTitle, 2);
  std::vector<std::uint8_t> expected = HandBuiltHeader(" QUILLBOARD User File - Revision 2 ", 2);
  // Bytes 63 to 79 keep what the buffer held.
  for (int i = 63; i < 80; ++i)
    expected[i] = 0x55;
  EXPECT_EQ(header, expected);
  FormatRevisionHeader(header.data(), kUserFileTitleRevision1, 1);
  EXPECT_EQ(0, std::memcmp(header.data() + 23, " Quillboard User File - Revision 1 ", 35));
  EXPECT_EQ(GetHeaderRevision(header.data()), 1);
}
