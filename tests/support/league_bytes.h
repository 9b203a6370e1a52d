#pragma once
// The league's records built and read byte by byte from their published layouts, for tests and
// benchmarks only, independently of the door's code.
//
// A netmail message file: a 190-byte header (fromUserName 36, toUserName 36, subject 72,
// dateTime 20, then 16-bit words: timesRead, destNode, origNode, cost, origNet, destNet,
// destZone, origZone, destPoint, origPoint, replyTo, attribute, nextReply) and the text with
// its terminating zero. A league packet: 221 bytes (command 1, league 2, destination slot 2,
// source slot 2, destination address 41, source address 41, text 77, writer 41, colour 2,
// date 4, time 4, CRC-32 of the first 217 bytes 4), carried between two "$" signs, each byte as
// two characters: (b & 0x3F) | 0x40, then ((b & 0xC0) >> 2) | 0x40, a carriage return after
// every 70 characters and after the last.

#include <string>

#include "tests/support/data_file_bytes.h"

namespace testkit {

struct Address {
  int zone = 0, net = 0, node = 0, point = 0;
  friend bool operator==(const Address&, const Address&) = default;
};

struct LeaguePacket {
  int command = 1;
  int league = 7;
  int destinationSlot = 0;
  int sourceSlot = 0;
  std::string destinationAddress;
  std::string sourceAddress;
  std::string text;
  std::string writer;
  int colour = 7;
  Date date{1996, 7, 3};
  Time time{9, 5, 3, 0};
};
// The packet's bytes with the checksum it should have (or a wrong one).
Bytes PacketBytes(const LeaguePacket& packet, bool rightChecksum = true);
// The fields of a packet's bytes; checksumOk tells whether its CRC-32 checks.
LeaguePacket ReadPacket(const Bytes& bytes, bool* checksumOk);

struct NetmailMessage {
  std::string from = "QUILLBOARD";
  std::string to = "QUILLBOARD";
  std::string subject = "Inter-BBS Door Message";
  std::string dateTime = "07 Mar 96  21:05:09";
  Address orig, dest;
  int attribute = 0x0181;
  std::string text;  // without the terminating zero
};
Bytes NetmailBytes(const NetmailMessage& message);
// The fields of a message file; the text up to its terminating zero.
NetmailMessage ReadNetmail(const Bytes& bytes);

// The payload encoding of bytes, and the bytes between the first two "$" of text.
std::string EncodePayload(const Bytes& bytes);
Bytes DecodePayload(const std::string& text);

// A league message as a mailer delivers it to the destination: MSGID of the origin, INTL when
// the zones differ, the PID line and the packet between "$" signs.
NetmailMessage LeagueMessage(const Address& orig, const Address& dest, const Bytes& packet);

}  // namespace testkit
