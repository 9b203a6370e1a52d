#include "door/interbbs/interbbs_packet.h"

#include <cstring>

#include "datastore/crc32.h"
#include "datastore/little_endian.h"
#include "ftn/text_field.h"

namespace {

constexpr int kCommand = 0;
constexpr int kLeague = 1;
constexpr int kDestinationSlot = 3;
constexpr int kSourceSlot = 5;
constexpr int kDestinationAddress = 7;
constexpr int kSourceAddress = 48;
constexpr int kText = 89;
constexpr int kWriter = 166;
constexpr int kColour = 207;
constexpr int kDate = 209;
constexpr int kTime = 213;
constexpr int kChecksum = 217;

static_assert(kSourceAddress == kDestinationAddress + InterBbsPacket::kAddressSize);
static_assert(kText == kSourceAddress + InterBbsPacket::kAddressSize);
static_assert(kWriter == kText + InterBbsPacket::kTextSize);
static_assert(kColour == kWriter + InterBbsPacket::kWriterSize);
static_assert(kDate == kColour + 2 && kTime == kDate + DosDate::kSize);
static_assert(kChecksum == kTime + DosTime::kSize);
static_assert(kChecksum == InterBbsPacket::kChecksummedSize);
static_assert(kChecksum + 4 == InterBbsPacket::kSize);

}  // namespace

void InterBbsPacket::Encode(std::uint8_t* out) const {
  std::memset(out, 0, kSize);
  PutUint8(out + kCommand, command);
  PutUint16(out + kLeague, league);
  PutUint16(out + kDestinationSlot, destinationSlot);
  PutUint16(out + kSourceSlot, sourceSlot);
  PutTextField(out + kDestinationAddress, kAddressSize, destinationAddress);
  PutTextField(out + kSourceAddress, kAddressSize, sourceAddress);
  PutTextField(out + kText, kTextSize, text);
  PutTextField(out + kWriter, kWriterSize, writer);
  PutInt16(out + kColour, colour);
  date.Encode(out + kDate);
  time.Encode(out + kTime);
  PutUint32(out + kChecksum, Crc32(out, kChecksummedSize));
}

InterBbsPacket InterBbsPacket::Decode(const std::uint8_t* in) {
  InterBbsPacket packet;
  packet.command = GetUint8(in + kCommand);
  packet.league = GetUint16(in + kLeague);
  packet.destinationSlot = GetUint16(in + kDestinationSlot);
  packet.sourceSlot = GetUint16(in + kSourceSlot);
  packet.destinationAddress = GetTextField(in + kDestinationAddress, kAddressSize);
  packet.sourceAddress = GetTextField(in + kSourceAddress, kAddressSize);
  packet.text = GetTextField(in + kText, kTextSize);
  packet.writer = GetTextField(in + kWriter, kWriterSize);
  packet.colour = GetInt16(in + kColour);
  packet.date = DosDate::Decode(in + kDate);
  packet.time = DosTime::Decode(in + kTime);
  packet.checksum = GetUint32(in + kChecksum);
  packet.checksumMatches = packet.checksum == Crc32(in, kChecksummedSize);
  return packet;
}
