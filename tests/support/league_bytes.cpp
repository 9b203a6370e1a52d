#include "tests/support/league_bytes.h"

#include <algorithm>
#include <cstdio>

namespace testkit {

namespace {

void PutText(Bytes& bytes, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string GetText(const Bytes& bytes, std::size_t offset, std::size_t width) {
  std::string text = bytes.substr(offset, width);
  return text.substr(0, text.find('\0'));
}

void PutDate(Bytes& bytes, std::size_t offset, const Date& date) {
  PutLe(bytes, offset, static_cast<std::uint32_t>(date.year), 2);
  PutLe(bytes, offset + 2, static_cast<std::uint32_t>(date.day), 1);
  PutLe(bytes, offset + 3, static_cast<std::uint32_t>(date.month), 1);
}

void PutTime(Bytes& bytes, std::size_t offset, const Time& time) {
  PutLe(bytes, offset, static_cast<std::uint32_t>(time.minute), 1);
  PutLe(bytes, offset + 1, static_cast<std::uint32_t>(time.hour), 1);
  PutLe(bytes, offset + 2, static_cast<std::uint32_t>(time.hundredths), 1);
  PutLe(bytes, offset + 3, static_cast<std::uint32_t>(time.second), 1);
}

std::string AddressText(const Address& a) {
  char text[64];
  std::snprintf(text, sizeof text, "%d:%d/%d", a.zone, a.net, a.node);
  return text;
}

}  // namespace

Bytes PacketBytes(const LeaguePacket& p, bool rightChecksum) {
  Bytes bytes(221, '\0');
  PutLe(bytes, 0, static_cast<std::uint32_t>(p.command), 1);
  PutLe(bytes, 1, static_cast<std::uint32_t>(p.league), 2);
  PutLe(bytes, 3, static_cast<std::uint32_t>(p.destinationSlot), 2);
  PutLe(bytes, 5, static_cast<std::uint32_t>(p.sourceSlot), 2);
  PutText(bytes, 7, p.destinationAddress.substr(0, 40));
  PutText(bytes, 48, p.sourceAddress.substr(0, 40));
  PutText(bytes, 89, p.text.substr(0, 76));
  PutText(bytes, 166, p.writer.substr(0, 40));
  PutLe(bytes, 207, static_cast<std::uint32_t>(p.colour), 2);
  PutDate(bytes, 209, p.date);
  PutTime(bytes, 213, p.time);
  const std::uint32_t crc = Crc32Of(std::string_view(bytes).substr(0, 217));
  PutLe(bytes, 217, rightChecksum ? crc : crc ^ 1, 4);
  return bytes;
}

LeaguePacket ReadPacket(const Bytes& bytes, bool* checksumOk) {
  LeaguePacket p;
  p.command = static_cast<int>(GetLe(bytes, 0, 1));
  p.league = static_cast<int>(GetLe(bytes, 1, 2));
  p.destinationSlot = static_cast<int>(GetLe(bytes, 3, 2));
  p.sourceSlot = static_cast<int>(GetLe(bytes, 5, 2));
  p.destinationAddress = GetText(bytes, 7, 41);
  p.sourceAddress = GetText(bytes, 48, 41);
  p.text = GetText(bytes, 89, 77);
  p.writer = GetText(bytes, 166, 41);
  p.colour = GetLeSigned(bytes, 207, 2);
  p.date = {static_cast<int>(GetLe(bytes, 209, 2)), static_cast<int>(GetLe(bytes, 211, 1)),
            static_cast<int>(GetLe(bytes, 212, 1))};
  p.time = {static_cast<int>(GetLe(bytes, 214, 1)), static_cast<int>(GetLe(bytes, 213, 1)),
            static_cast<int>(GetLe(bytes, 216, 1)), static_cast<int>(GetLe(bytes, 215, 1))};
  if (checksumOk) {
    *checksumOk = bytes.size() == 221 &&
                  Crc32Of(std::string_view(bytes).substr(0, 217)) == GetLe(bytes, 217, 4);
  }
  return p;
}

Bytes NetmailBytes(const NetmailMessage& m) {
  Bytes bytes(190, '\0');
  PutText(bytes, 0, m.from);
  PutText(bytes, 36, m.to);
  PutText(bytes, 72, m.subject);
  PutText(bytes, 144, m.dateTime);
  const int words[] = {
      0,           m.dest.node,  m.orig.node,  0, m.orig.net,  m.dest.net, m.dest.zone,
      m.orig.zone, m.dest.point, m.orig.point, 0, m.attribute, 0};
  for (std::size_t i = 0; i < std::size(words); ++i) {
    PutLe(bytes, 164 + 2 * i, static_cast<std::uint32_t>(words[i]), 2);
  }
  return bytes + m.text + '\0';
}

NetmailMessage ReadNetmail(const Bytes& bytes) {
  NetmailMessage m;
  m.from = GetText(bytes, 0, 36);
  m.to = GetText(bytes, 36, 36);
  m.subject = GetText(bytes, 72, 72);
  m.dateTime = GetText(bytes, 144, 20);
  auto word = [&](int i) { return static_cast<int>(GetLe(bytes, 164 + 2 * i, 2)); };
  m.dest = {word(6), word(5), word(1), word(8)};
  m.orig = {word(7), word(4), word(2), word(9)};
  m.attribute = word(11);
  m.text = bytes.size() > 190 ? GetText(bytes, 190, bytes.size() - 190) : "";
  return m;
}

std::string EncodePayload(const Bytes& bytes) {
  std::string text;
  int onLine = 0;
  for (unsigned char b : bytes) {
    text += static_cast<char>((b & 0x3F) | 0x40);
    text += static_cast<char>(((b & 0xC0) >> 2) | 0x40);
    onLine += 2;
    if (onLine == 70) {
      text += '\r';
      onLine = 0;
    }
  }
  return text + '\r';
}

Bytes DecodePayload(const std::string& text) {
  const std::size_t start = text.find('$');
  const std::size_t end = text.find('$', start + 1);
  Bytes bytes;
  int low = -1;
  for (std::size_t i = start + 1; i < end && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x40 || c > 0x7F) {
      continue;
    }
    if (low < 0) {
      low = c & 0x3F;
    } else {
      bytes += static_cast<char>(low | ((c & 0x30) << 2));
      low = -1;
    }
  }
  return bytes;
}

NetmailMessage LeagueMessage(const Address& orig, const Address& dest, const Bytes& packet) {
  NetmailMessage m;
  m.orig = orig;
  m.dest = dest;
  if (dest.point != 0) {
    m.text += "\x01TOPT " + std::to_string(dest.point) + "\r";
  }
  if (orig.point != 0) {
    m.text +=
        "\x01"
        "FMPT " +
        std::to_string(orig.point) + "\r";
  }
  if (orig.zone != dest.zone) {
    m.text += "\x01INTL " + AddressText(dest) + " " + AddressText(orig) + "\r";
  }
  std::string msgid = AddressText(orig);
  if (orig.point != 0) {
    msgid += "." + std::to_string(orig.point);
  }
  m.text +=
      "\x01MSGID: " + msgid + " 2f1a3c\r\x01PID: QUILLBOARD v2.00\r$" + EncodePayload(packet) + "$";
  return m;
}

}  // namespace testkit
