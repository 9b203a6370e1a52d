#pragma once
// Whole-program tests of the league: BBS directories with their league files.

#include <string>
#include <vector>

#include "tests/door/door_fixtures.h"
#include "tests/support/league_bytes.h"

namespace doortest {

using testkit::Address;
using testkit::DecodePayload;
using testkit::EncodePayload;
using testkit::LeagueMessage;
using testkit::LeaguePacket;
using testkit::NetmailBytes;
using testkit::NetmailMessage;
using testkit::PacketBytes;
using testkit::ReadNetmail;
using testkit::ReadPacket;

// One BBS of the league "Quill League" (number 7) of three:
//   1 Alpha BBS   2:250/101    London
//   2 Beta BBS    2:250/102    New York, NY, USA
//   3 Gamma BBS   1:100/5.2    Paris, FRA
struct LeagueMember {
  std::string name;
  std::string address;
  Address fido;
};
extern const LeagueMember kAlpha, kBeta, kGamma;
std::string ThreeNodeList();

// A packet of the league for Beta (slot 1) from a member at its slot, and the netmail that
// carries it (with the right checksum or a wrong one).
LeaguePacket PacketFrom(const LeagueMember& from, int slot, const std::string& text,
                        const std::string& writer);
Bytes MessageFrom(const LeagueMember& from, const LeaguePacket& packet, bool rightChecksum = true);

// A BBS directory (Bbs) with a netmail and an inbound folder, BBS.Cfg naming this BBS and
// InterBBS.Cfg.
class LeagueBbs : public Bbs {
 public:
  explicit LeagueBbs(const LeagueMember& self = kBeta, const Caller& caller = Caller(),
                     const std::string& config = "", const std::string& nodeList = ThreeNodeList());

  const std::string& Netmail() const { return m_Netmail; }
  const std::string& Inbound() const { return m_Inbound; }
  // BBS.Cfg's seven lines for this BBS, under the given file name.
  void WriteSystemConfig(const std::string& fileName, const LeagueMember& self,
                         const std::string& mailer = "FrontDoor");

  void WriteMessage(const std::string& name, const Bytes& bytes);
  Bytes ReadMessage(const std::string& name) const;
  // The names in the netmail folder, sorted.
  std::vector<std::string> MessageNames() const;

 private:
  std::string m_Netmail;
  std::string m_Inbound;
};

}  // namespace doortest
