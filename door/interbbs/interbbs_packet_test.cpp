#include "door/interbbs/interbbs_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datastore/crc32.h"

namespace {

// The packet of SamplePacket put together from the offset table.
std::vector<std::uint8_t> HandBuiltPacket() {
  std::vector<std::uint8_t> bytes(221, 0);
  auto text = [&](int offset, const char* value) {
    std::memcpy(bytes.data() + offset, value, std::strlen(value));
  };
  bytes[0] = 1;
  bytes[1] = 0x07, bytes[2] = 0x01;  // league 263
  bytes[3] = 2;                      // destination slot
  bytes[5] = 1;                      // source slot
  text(7, "1:100/5.2");
  text(48, "2:250/102");
  text(89, "Hello league");
  text(166, "Jane Doe");
  bytes[207] = 0x1E;                                                 // colour 30
  bytes[209] = 0xCC, bytes[210] = 0x07, bytes[211] = 7;              // 1996, day 7
  bytes[212] = 3;                                                    // March
  bytes[213] = 5, bytes[214] = 21, bytes[215] = 42, bytes[216] = 9;  // 21:05:09.42
  std::uint32_t crc = Crc32(bytes.data(), 217);
  for (int i = 0; i < 4; ++i)
    bytes[217 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return bytes;
}

InterBbsPacket SamplePacket() {
  InterBbsPacket packet;
  packet.command = InterBbsPacket::kAddOneliner;
  packet.league = 263;
  packet.destinationSlot = 2;
  packet.sourceSlot = 1;
  packet.destinationAddress = "1:100/5.2";
  packet.sourceAddress = "2:250/102";
  packet.text = "Hello league";
  packet.writer = "Jane Doe";
  packet.colour = 30;
  packet.date = {1996, 7, 3};
  packet.time = {5, 21, 42, 9};
  return packet;
}

}  // namespace

TEST(InterBbsPacket, EncodesEveryFieldAtItsOffset) {
  std::vector<std::uint8_t> bytes(221, 0xEE);
  SamplePacket().Encode(bytes.data());
  EXPECT_EQ(bytes, HandBuiltPacket());
}

TEST(InterBbsPacket, DecodeChecksTheChecksum) {
  std::vector<std::uint8_t> bytes = HandBuiltPacket();
  InterBbsPacket packet = InterBbsPacket::Decode(bytes.data());
  EXPECT_TRUE(packet.checksumMatches);
  EXPECT_EQ(packet.text, "Hello league");
  EXPECT_EQ(packet.writer, "Jane Doe");
  EXPECT_EQ(packet.league, 263);
  EXPECT_EQ(packet.date, DosDate({1996, 7, 3}));
  EXPECT_EQ(packet.time, DosTime({5, 21, 42, 9}));
  std::vector<std::uint8_t> again(221);
  packet.Encode(again.data());
  EXPECT_EQ(again, bytes);

  for (int at : {0, 100, 216, 217, 220}) {
    SCOPED_TRACE(at);
    std::vector<std::uint8_t> damaged = bytes;
    damaged[at] ^= 0x10;
    EXPECT_FALSE(InterBbsPacket::Decode(damaged.data()).checksumMatches);
  }
}

TEST(InterBbsPacket, TextsStayInsideTheirFields) {
  std::vector<std::uint8_t> bytes(221, 'X');  // no terminator anywhere
  InterBbsPacket packet = InterBbsPacket::Decode(bytes.data());
  EXPECT_EQ(packet.destinationAddress, std::string(40, 'X'));
  EXPECT_EQ(packet.sourceAddress, std::string(40, 'X'));
  EXPECT_EQ(packet.text, std::string(76, 'X'));
  EXPECT_EQ(packet.writer, std::string(40, 'X'));

  InterBbsPacket longer = SamplePacket();
  longer.text = std::string(90, 'T');
  longer.writer = std::string(50, 'W');
  longer.Encode(bytes.data());
  EXPECT_EQ(bytes[89 + 75], 'T');
  EXPECT_EQ(bytes[89 + 76], 0);
  EXPECT_EQ(bytes[166 + 39], 'W');
  EXPECT_EQ(bytes[166 + 40], 0);
  EXPECT_EQ(bytes[207], 30);
}
