#pragma once
// The records of a JAM message base, little-endian, as the public JAM proposal lays them out.
//
// base.jhr: a 1024-byte fixed header, then the message headers, each a 76-byte fixed part and
//           its subfields (SubfieldLen bytes). Fixed header:
//              0  4  signature "JAM\0"        12  4  activeMsgs
//              4  4  dateCreated              16  4  passwordCrc
//              8  4  modCounter               20  4  baseMsgNum, then 1000 reserved bytes
//           Message header:
//              0  4  signature "JAM\0"        36  4  dateWritten (local time, Unix seconds)
//              4  2  revision (1)             40  4  dateReceived
//              6  2  reservedWord             44  4  dateProcessed
//              8  4  subfieldLen              48  4  messageNumber
//             12  4  timesRead                52  4  attribute
//             16  4  msgIdCrc                 56  4  attribute2
//             20  4  replyCrc                 60  4  offset of the text in base.jdt
//             24  4  replyTo                  64  4  txtLen
//             28  4  reply1st                 68  4  passwordCrc
//             32  4  replyNext                72  4  cost
//           Subfield: loId 2, hiId 2, datLen 4, then datLen bytes.
// base.jdt: the message texts, lines ended by CR.
// base.jdx: one 8-byte record per message number from baseMsgNum: the CRC of the receiver's
//           name (lower case) and the offset of the message header in base.jhr; both all ones
//           for a number with no message.
// base.jlr: the readers' last-read records, 16 bytes each.
//
// The CRCs are CRC-32 (polynomial edb88320, seed ffffffff, no final inversion) of the text
// with A-Z turned into a-z.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kJamNoCrc = 0xFFFFFFFF;

enum JamAttribute : std::uint32_t {
  kJamLocal = 0x00000001,
  kJamPrivate = 0x00000004,
  kJamSent = 0x00000010,
  kJamTypeEcho = 0x01000000,
  kJamDeleted = 0x80000000,
};

enum JamSubfieldId : std::uint16_t {
  kJamOAddress = 0,
  kJamDAddress = 1,
  kJamSenderName = 2,
  kJamReceiverName = 3,
  kJamMsgId = 4,
  kJamReplyId = 5,
  kJamSubject = 6,
  kJamPid = 7,
  kJamTrace = 8,
  kJamFtsKludge = 2000,
  kJamSeenBy2D = 2001,
  kJamPath2D = 2002,
  kJamFlags = 2003,
  kJamTzUtcInfo = 2004,
};

struct JamFixedHeader {
  static constexpr int kSize = 1024;
  std::uint32_t dateCreated = 0;
  std::uint32_t modCounter = 0;
  std::uint32_t activeMsgs = 0;
  std::uint32_t passwordCrc = kJamNoCrc;
  std::uint32_t baseMsgNum = 1;

  // out holds kSize bytes: the signature, the fields and zeros.
  void Encode(std::uint8_t* out) const;
  // False when in (kSize bytes) does not start with the signature.
  static bool Decode(const std::uint8_t* in, JamFixedHeader& header);
};

struct JamMessageHeader {
  static constexpr int kSize = 76;
  std::uint16_t revision = 1;
  std::uint16_t reservedWord = 0;
  std::uint32_t subfieldLen = 0;
  std::uint32_t timesRead = 0;
  std::uint32_t msgIdCrc = kJamNoCrc;
  std::uint32_t replyCrc = kJamNoCrc;
  std::uint32_t replyTo = 0;
  std::uint32_t reply1st = 0;
  std::uint32_t replyNext = 0;
  std::uint32_t dateWritten = 0;
  std::uint32_t dateReceived = 0;
  std::uint32_t dateProcessed = 0;
  std::uint32_t messageNumber = 0;
  std::uint32_t attribute = 0;
  std::uint32_t attribute2 = 0;
  std::uint32_t offset = 0;
  std::uint32_t txtLen = 0;
  std::uint32_t passwordCrc = kJamNoCrc;
  std::uint32_t cost = 0;

  void Encode(std::uint8_t* out) const;
  static bool Decode(const std::uint8_t* in, JamMessageHeader& header);
};

struct JamSubfield {
  std::uint16_t loId = 0;
  std::uint16_t hiId = 0;
  std::string data;
};

struct JamIndexRecord {
  static constexpr int kSize = 8;
  std::uint32_t userCrc = kJamNoCrc;
  std::uint32_t headerOffset = kJamNoCrc;
  bool Empty() const { return userCrc == kJamNoCrc && headerOffset == kJamNoCrc; }
};

std::string EncodeJamSubfields(const std::vector<JamSubfield>& subfields);
// False when a subfield's length runs past size (subfields holds those before it).
bool DecodeJamSubfields(const std::uint8_t* in, std::size_t size,
                        std::vector<JamSubfield>& subfields);

std::uint32_t JamCrc(std::string_view text);
