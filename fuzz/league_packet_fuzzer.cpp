// League packets as anyone who can drop netmail may send them: decoded, checked against a
// three-BBS node list, and taken only when everything about them agrees.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/interbbs_packet.h"
#include "door/interbbs/packet_check.h"
#include "ftn/fido_address.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/league_setup.h"

namespace {

// Beta BBS of the league, read once.
const InterBbsInfo& League() {
  static InterBbsInfo* info = [] {
    EnterEmptyScratchFolder();
    WriteThreeBbsLeague(".", ".");
    auto* read = new InterBbsInfo;
    if (!read->ReadConfiguration("BBS.Cfg", "InterBBS.Cfg")) {
      std::fprintf(stderr, "fuzz: the league's configuration does not read\n");
      std::abort();
    }
    return read;
  }();
  return *info;
}

bool SamePacket(const InterBbsPacket& a, const InterBbsPacket& b) {
  return a.command == b.command && a.league == b.league && a.destinationSlot == b.destinationSlot &&
         a.sourceSlot == b.sourceSlot && a.destinationAddress == b.destinationAddress &&
         a.sourceAddress == b.sourceAddress && a.text == b.text && a.writer == b.writer &&
         a.colour == b.colour && a.date == b.date && a.time == b.time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InterBbsInfo& info = League();
  FuzzInput input(data, size);
  const int ownSlot = input.Byte() % 4;  // 3: a slot without a node
  const FidoAddress origin = ParseFidoAddress(input.Part());
  std::uint8_t bytes[InterBbsPacket::kSize] = {};
  const std::string_view rest = input.Rest();
  std::memcpy(bytes, rest.data(), std::min(rest.size(), sizeof bytes));

  const InterBbsPacket packet = InterBbsPacket::Decode(bytes);
  FUZZ_CHECK(packet.destinationAddress.size() < InterBbsPacket::kAddressSize &&
             packet.sourceAddress.size() < InterBbsPacket::kAddressSize &&
             packet.text.size() < InterBbsPacket::kTextSize &&
             packet.writer.size() < InterBbsPacket::kWriterSize);
  std::uint8_t again[InterBbsPacket::kSize];
  packet.Encode(again);
  const InterBbsPacket reread = InterBbsPacket::Decode(again);
  FUZZ_CHECK(SamePacket(packet, reread) && reread.checksumMatches);

  const PacketVerdict verdict = CheckLeaguePacket(packet, info, ownSlot, origin);
  if (!verdict.take) {
    FUZZ_CHECK(verdict.error && std::strncmp(verdict.error, "Error: ", 7) == 0);
    return 0;
  }
  FUZZ_CHECK(packet.checksumMatches && packet.command == InterBbsPacket::kAddOneliner);
  FUZZ_CHECK(packet.sourceSlot < info.NodeCount() && !info.NodeAt(packet.sourceSlot).IsEmpty());
  FUZZ_CHECK(packet.sourceAddress == info.NodeAt(packet.sourceSlot).address);
  FUZZ_CHECK(origin == ParseFidoAddress(info.NodeAt(packet.sourceSlot).address));
  FUZZ_CHECK(packet.destinationSlot == ownSlot && packet.league == info.LeagueNumber());
  FUZZ_CHECK(ShownText(verdict.oneliner.text, 76) && ShownText(verdict.oneliner.writer, 40));
  FUZZ_CHECK(verdict.oneliner.bbs == BbsNumberOfSourceSlot(packet.sourceSlot, ownSlot));
  return 0;
}
