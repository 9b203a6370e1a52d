#pragma once
// InterBbsPacket: the 221-byte record every league message carries, little-endian.
//
//   offset  size  field
//        0     1  command: 0 reset, 1 add oneliner, 2 delete (only 1 is sent)
//        1     2  league number of the sender
//        3     2  destination slot in the node table (from 0)
//        5     2  source slot
//        7    41  destination address, at most 40 characters, zero-terminated
//       48    41  source address
//       89    77  text of the oneliner, at most 76 characters
//      166    41  writer's user name, at most 40 characters
//      207     2  colour (int16)
//      209     4  entry date (DosDate)
//      213     4  entry time (DosTime)
//      217     4  CRC-32 of bytes 0 to 216
//
// Encoding starts from zero bytes, so every byte after a text's terminator is zero.

#include <cstdint>
#include <string>

#include "datastore/dos_date_time.h"

struct InterBbsPacket {
  static constexpr int kSize = 221;
  static constexpr int kAddressSize = 41;
  static constexpr int kTextSize = 77;
  static constexpr int kWriterSize = 41;
  static constexpr int kChecksummedSize = 217;

  static constexpr std::uint8_t kReset = 0;
  static constexpr std::uint8_t kAddOneliner = 1;
  static constexpr std::uint8_t kDelete = 2;

  std::uint8_t command = kAddOneliner;
  std::uint16_t league = 0;
  std::uint16_t destinationSlot = 0;
  std::uint16_t sourceSlot = 0;
  // Texts hold at most their field size - 1 characters: Encode cuts longer ones; Decode stops at
  // the terminator or, when it is missing, at that length.
  std::string destinationAddress;
  std::string sourceAddress;
  std::string text;
  std::string writer;
  std::int16_t colour = 0;
  DosDate date;
  DosTime time;
  // As carried. Encode writes the CRC of the bytes it wrote instead.
  std::uint32_t checksum = 0;
  // Set by Decode: the carried checksum is the CRC of the bytes as they arrived.
  bool checksumMatches = false;

  // out and in hold kSize bytes.
  void Encode(std::uint8_t* out) const;
  static InterBbsPacket Decode(const std::uint8_t* in);
};
