#include "ftn/netmail_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A header put together from the offset table, independently of Encode.
std::vector<std::uint8_t> HandBuiltHeader() {
  std::vector<std::uint8_t> bytes(190, 0);
  auto text = [&](int offset, const char* value) {
    std::memcpy(bytes.data() + offset, value, std::strlen(value));
  };
  auto word = [&](int offset, int value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  text(0, "QUILLBOARD");
  text(36, "QUILLBOARD");
  text(72, "Inter-BBS Door Message");
  text(144, "07 Mar 96  21:05:09");
  word(164, 1);       // timesRead
  word(166, 102);     // destNode
  word(168, 101);     // origNode
  word(170, 3);       // cost
  word(172, 250);     // origNet
  word(174, 251);     // destNet
  word(176, 2);       // destZone
  word(178, 1);       // origZone
  word(180, 4);       // destPoint
  word(182, 5);       // origPoint
  word(184, 6);       // replyTo
  word(186, 0x0181);  // attribute
  word(188, 7);       // nextReply
  return bytes;
}

NetmailHeader SampleHeader() {
  NetmailHeader header;
  header.fromUserName = "QUILLBOARD";
  header.toUserName = "QUILLBOARD";
  header.subject = "Inter-BBS Door Message";
  header.dateTime = "07 Mar 96  21:05:09";
  header.timesRead = 1;
  header.destNode = 102;
  header.origNode = 101;
  header.cost = 3;
  header.origNet = 250;
  header.destNet = 251;
  header.destZone = 2;
  header.origZone = 1;
  header.destPoint = 4;
  header.origPoint = 5;
  header.replyTo = 6;
  header.attribute = 0x0181;
  header.nextReply = 7;
  return header;
}

std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

}  // namespace

TEST(NetmailHeader, EncodesEveryFieldAtItsOffset) {
  std::vector<std::uint8_t> bytes(190, 0xEE);
  SampleHeader().Encode(bytes.data());
  EXPECT_EQ(bytes, HandBuiltHeader());
}

TEST(NetmailHeader, DecodesWhatEncodeWrote) {
  NetmailHeader header = NetmailHeader::Decode(HandBuiltHeader().data());
  std::vector<std::uint8_t> again(190);
  header.Encode(again.data());
  EXPECT_EQ(again, HandBuiltHeader());
  EXPECT_EQ(header.toUserName, "QUILLBOARD");
  EXPECT_EQ(header.attribute, 0x0181);
}

TEST(NetmailHeader, TextsStayInsideTheirFields) {
  std::vector<std::uint8_t> bytes(190, 'A');  // no terminator anywhere
  NetmailHeader header = NetmailHeader::Decode(bytes.data());
  EXPECT_EQ(header.fromUserName, std::string(35, 'A'));
  EXPECT_EQ(header.toUserName, std::string(35, 'A'));
  EXPECT_EQ(header.subject, std::string(71, 'A'));
  EXPECT_EQ(header.dateTime, std::string(19, 'A'));

  NetmailHeader longer;
  longer.toUserName = std::string(50, 'B');
  longer.Encode(bytes.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()) + 36, 36),
            std::string(35, 'B') + '\0');
}

TEST(NetmailHeader, DateTimeText) {
  struct Case {
    std::tm local;
    const char* expected;
  };
  const Case cases[] = {
      {Local(1996, 3, 7, 21, 5, 9), "07 Mar 96  21:05:09"},
      {Local(1999, 12, 31, 23, 59, 59), "31 Dec 99  23:59:59"},
      {Local(2000, 1, 1, 0, 0, 0), "01 Jan 00  00:00:00"},
      {Local(2004, 2, 29, 9, 30, 1), "29 Feb 04  09:30:01"},
      {Local(2026, 11, 15, 12, 0, 0), "15 Nov 26  12:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatNetmailDateTime(c.local), c.expected);
  }
}

TEST(NetmailHeader, DateTimeReadsBothCommonForms) {
  struct Case {
    const char* text;
    bool read;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  };
  const Case cases[] = {
      {"07 Mar 96  21:05:09", true, 96, 2, 7, 21, 5, 9},
      {"31 Dec 26  22:00:00", true, 126, 11, 31, 22, 0, 0},
      {"Thu 07 Mar 96 21:05", true, 96, 2, 7, 21, 5, 0},
      {"07 Xyz 96  21:05:09", false},
      {"32 Mar 96  21:05:09", false},
      {"07 Mar 96  25:05:09", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::tm local{};
    EXPECT_EQ(ParseNetmailDateTime(c.text, local), c.read);
    if (c.read) {
      EXPECT_EQ(local.tm_year, c.year);
      EXPECT_EQ(local.tm_mon, c.month);
      EXPECT_EQ(local.tm_mday, c.day);
      EXPECT_EQ(local.tm_hour, c.hour);
      EXPECT_EQ(local.tm_min, c.minute);
      EXPECT_EQ(local.tm_sec, c.second);
    }
  }
}
