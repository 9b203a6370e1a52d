#pragma once
// NetmailHeader: the fixed 190-byte head of a stored netmail message (*.msg), the FidoNet
// stored-message layout with the zone and point words. Numbers little-endian, unsigned 16-bit.
//
//   offset  size  field
//        0    36  fromUserName, zero-terminated, zeros after the terminator
//       36    36  toUserName
//       72    72  subject
//      144    20  dateTime, "07 Mar 96  21:05:09"
//      164     2  timesRead
//      166     2  destNode
//      168     2  origNode
//      170     2  cost
//      172     2  origNet
//      174     2  destNet
//      176     2  destZone
//      178     2  origZone
//      180     2  destPoint
//      182     2  origPoint
//      184     2  replyTo
//      186     2  attribute
//      188     2  nextReply
//
// The message text follows the header directly, zero-terminated, to the end of the file.

#include <cstdint>
#include <ctime>
#include <string>

struct NetmailHeader {
  static constexpr int kSize = 190;
  static constexpr int kUserNameSize = 36;
  static constexpr int kSubjectSize = 72;
  static constexpr int kDateTimeSize = 20;

  static constexpr std::uint16_t kPrivate = 0x0001;
  static constexpr std::uint16_t kCrash = 0x0002;
  static constexpr std::uint16_t kReceived = 0x0004;
  static constexpr std::uint16_t kSent = 0x0008;
  static constexpr std::uint16_t kKillSent = 0x0080;
  static constexpr std::uint16_t kLocal = 0x0100;
  static constexpr std::uint16_t kHold = 0x0200;

  // Texts hold at most their field size - 1 characters: Encode cuts longer ones, Decode stops
  // at the terminator or at the end of the field when the terminator is missing.
  std::string fromUserName;
  std::string toUserName;
  std::string subject;
  std::string dateTime;
  std::uint16_t timesRead = 0;
  std::uint16_t destNode = 0;
  std::uint16_t origNode = 0;
  std::uint16_t cost = 0;
  std::uint16_t origNet = 0;
  std::uint16_t destNet = 0;
  std::uint16_t destZone = 0;
  std::uint16_t origZone = 0;
  std::uint16_t destPoint = 0;
  std::uint16_t origPoint = 0;
  std::uint16_t replyTo = 0;
  std::uint16_t attribute = 0;
  std::uint16_t nextReply = 0;

  // out and in hold kSize bytes.
  void Encode(std::uint8_t* out) const;
  static NetmailHeader Decode(const std::uint8_t* in);
};

// The dateTime text of a local time: day, English month, two-digit year, two blanks, the time;
// 19 characters, as in "07 Mar 96  21:05:09" (also "05 Jan 04  ..." after 2000).
std::string FormatNetmailDateTime(const std::tm& local);

// Reads a dateTime text back into a local time: "07 Mar 96  21:05:09", or the other common
// form "Thu 07 Mar 96 21:05". Two-digit years below 80 are 20xx. False (local untouched) when
// the text is neither.
bool ParseNetmailDateTime(const std::string& text, std::tm& local);
