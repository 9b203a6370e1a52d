#include "tests/door/league_fixtures.h"

#include <algorithm>
#include <filesystem>

namespace doortest {

const LeagueMember kAlpha{"Alpha BBS", "2:250/101", {2, 250, 101, 0}};
const LeagueMember kBeta{"Beta BBS", "2:250/102", {2, 250, 102, 0}};
const LeagueMember kGamma{"Gamma BBS", "1:100/5.2", {1, 100, 5, 2}};

std::string ThreeNodeList() {
  return "1\r\nAlpha BBS\r\n2:250/101\r\nLondon\r\n\r\n\r\n"
         "2\r\nBeta BBS\r\n2:250/102\r\nNew York\r\nNY\r\nUSA\r\n"
         "3\r\nGamma BBS\r\n1:100/5.2\r\nParis\r\n\r\nFRA\r\n";
}

LeaguePacket PacketFrom(const LeagueMember& from, int slot, const std::string& text,
                        const std::string& writer) {
  LeaguePacket packet;
  packet.destinationSlot = 1;
  packet.destinationAddress = kBeta.address;
  packet.sourceSlot = slot;
  packet.sourceAddress = from.address;
  packet.text = text;
  packet.writer = writer;
  packet.colour = 12;
  packet.date = {1996, 7, 3};
  packet.time = {21, 5, 9, 44};
  return packet;
}

Bytes MessageFrom(const LeagueMember& from, const LeaguePacket& packet, bool rightChecksum) {
  return NetmailBytes(LeagueMessage(from.fido, kBeta.fido, PacketBytes(packet, rightChecksum)));
}

LeagueBbs::LeagueBbs(const LeagueMember& self, const Caller& caller, const std::string& config,
                     const std::string& nodeList)
    : Bbs(caller, config), m_Netmail(dir().File("netmail")), m_Inbound(dir().File("inbound")) {
  std::filesystem::create_directories(m_Netmail);
  std::filesystem::create_directories(m_Inbound);
  WriteSystemConfig("BBS.Cfg", self);
  Write("InterBBS.Cfg", nodeList);
}

void LeagueBbs::WriteSystemConfig(const std::string& fileName, const LeagueMember& self,
                                  const std::string& mailer) {
  Write(fileName, "Quill League\r\n" + self.name + "\r\n" + self.address + "\r\n" + m_Inbound +
                      "\r\n" + m_Netmail + "/\r\n7\r\n" + mailer + "\r\n");
}

void LeagueBbs::WriteMessage(const std::string& name, const Bytes& bytes) {
  Write("netmail/" + name, bytes);
}

Bytes LeagueBbs::ReadMessage(const std::string& name) const {
  return Read("netmail/" + name);
}

std::vector<std::string> LeagueBbs::MessageNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_Netmail)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace doortest
