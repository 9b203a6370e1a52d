#pragma once
// For tests only: a BBS of a three-BBS league on disk, with its netmail and inbound directories
// and its BBS.Cfg and InterBBS.Cfg in a scratch folder.

#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/interbbs_packet.h"
#include "door/interbbs/payload_encoding.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::FileExists;
using testkit::FileSizeLimit;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

// Slot 0 Alpha in zone 2, slot 1 Beta (this BBS unless said otherwise), slot 2 Gamma, a point
// in zone 1.
inline constexpr const char* kThreeNodeList =
    "1\nAlpha BBS\n2:250/101\nLondon\n\n\n"
    "2\nBeta BBS\n2:250/102\nNew York\nNY\nUSA\n"
    "3\nGamma BBS\n1:100/5.2\nParis\n\nFRA\n";

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class LeagueBbs {
 public:
  explicit LeagueBbs(const std::string& name = "Beta BBS", const std::string& address = "2:250/102",
                     const std::string& nodeList = kThreeNodeList) {
    ::mkdir(Netmail().c_str(), 0755);
    ::mkdir(m_Dir.File("inbound").c_str(), 0755);
    WriteText(SystemConfig(), "Quillboard league\n" + name + "\n" + address + "\n" +
                                  m_Dir.File("inbound") + "\n" + Netmail() + "\n7\nFrontDoor\n");
    WriteText(NodeConfig(), nodeList);
  }

  const ScratchDir& Dir() const { return m_Dir; }
  std::string Netmail() const { return m_Dir.File("netmail"); }
  std::string SystemConfig() const { return m_Dir.File("BBS.Cfg"); }
  std::string NodeConfig() const { return m_Dir.File("InterBBS.Cfg"); }
  std::string Message(const std::string& name) const { return Netmail() + "/" + name; }

  // Reads the configuration and sets the door's identity, as the start-up does.
  bool Read(InterBbsInfo& info) const {
    return info.ReadConfiguration(SystemConfig().c_str(), NodeConfig().c_str()) &&
           info.SetProgramIdentity("QUILLBOARD", 2.0f, 0);
  }

 private:
  ScratchDir m_Dir;
};

// A message file put together from the stored-message offset table, independently of the
// code's writer. The addresses are the header's own; the text goes in without its terminator.
struct HandMessage {
  std::string from = "QUILLBOARD";
  std::string to = "QUILLBOARD";
  std::string subject = "Inter-BBS Door Message";
  std::string dateTime = "07 Mar 96  21:05:09";
  int origZone = 2, origNet = 250, origNode = 101, origPoint = 0;
  int destZone = 2, destNet = 250, destNode = 102, destPoint = 0;
  int attribute = 0x0181;
  std::string text;

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> bytes(190, 0);
    auto put = [&](int offset, const std::string& value) {
      std::copy(value.begin(), value.end(), bytes.begin() + offset);
    };
    auto word = [&](int offset, int value) {
      bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
      bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    };
    put(0, from);
    put(36, to);
    put(72, subject);
    put(144, dateTime);
    word(166, destNode);
    word(168, origNode);
    word(172, origNet);
    word(174, destNet);
    word(176, destZone);
    word(178, origZone);
    word(180, destPoint);
    word(182, origPoint);
    word(186, attribute);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  }
};

// A league message from Alpha (2:250/101, MSGID only) to Beta (2:250/102) carrying record.
inline HandMessage FromAlpha(const std::uint8_t* record, std::size_t size) {
  HandMessage message;
  message.text =
      "\x01MSGID: 2:250/101 5\r\x01PID: QUILLBOARD v2.00\r$" + EncodePayload(record, size) + "$";
  return message;
}

inline HandMessage FromAlpha(const std::string& record) {
  return FromAlpha(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
}

// A packet of league 7 from Alpha (slot 0) to Beta (slot 1), checksum as it would arrive.
inline InterBbsPacket AlphaPacket(const std::string& text = "Hello") {
  InterBbsPacket packet;
  packet.league = 7;
  packet.destinationSlot = 1;
  packet.sourceSlot = 0;
  packet.destinationAddress = "2:250/102";
  packet.sourceAddress = "2:250/101";
  packet.text = text;
  packet.writer = "Jane Doe";
  packet.colour = 14;
  packet.date = {1996, 7, 3};
  packet.time = {5, 21, 0, 9};
  packet.checksumMatches = true;
  return packet;
}
