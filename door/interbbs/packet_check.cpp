#include "door/interbbs/packet_check.h"

namespace {

std::string WithoutControls(std::string text) {
  for (char& c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      c = ' ';
  }
  return text;
}

// Nothing but blanks once the control characters are blanks too.
bool Blank(const std::string& text) {
  return WithoutControls(text).find_first_not_of(' ') == std::string::npos;
}

const char* CommandRefusal(std::uint8_t command) {
  switch (command) {
    case InterBbsPacket::kAddOneliner:
      return nullptr;
    case InterBbsPacket::kReset:
      return "Error: InterBBS reset not supported";
    case InterBbsPacket::kDelete:
      return "Error: InterBBS delete not supported";
    default:
      return "Error: Unsupported InterBBS command";
  }
}

const char* Refusal(const InterBbsPacket& packet, const InterBbsInfo& info, int ownSlot,
                    const FidoAddress& netmailOrigin) {
  if (!packet.checksumMatches)
    return "Error: InterBBS message damaged (checksum wrong)";
  if (packet.destinationSlot != ownSlot || packet.destinationAddress != info.SystemAddressText() ||
      packet.league != info.LeagueNumber()) {
    return "Error: InterBBS re-routing not supported";
  }
  // Our own slot: a netmail of ours that came back, or a forgery; stored, it would be counted
  // as this BBS's twice over.
  if (packet.sourceSlot == ownSlot)
    return "Error: InterBBS message from this BBS";
  if (packet.sourceSlot >= info.NodeCount() || info.NodeAt(packet.sourceSlot).IsEmpty())
    return "Error: InterBBS message from a BBS not in the node list";
  const InterBbsNode& source = info.NodeAt(packet.sourceSlot);
  if (packet.sourceAddress != source.address ||
      !(netmailOrigin == ParseFidoAddress(source.address))) {
    return "Error: InterBBS sender address does not match the node list";
  }
  if (const char* refusal = CommandRefusal(packet.command))
    return refusal;
  // A blank wall line, or a writer with no name.
  if (Blank(packet.text))
    return "Error: InterBBS message without a text";
  if (Blank(packet.writer))
    return "Error: InterBBS message without a writer";
  return nullptr;
}

}  // namespace

std::int16_t BbsNumberOfSourceSlot(int sourceSlot, int ownSlot) {
  if (sourceSlot == 0)
    return static_cast<std::int16_t>(ownSlot);
  if (sourceSlot == ownSlot)
    return 0;
  return static_cast<std::int16_t>(sourceSlot);
}

PacketVerdict CheckLeaguePacket(const InterBbsPacket& packet, const InterBbsInfo& info, int ownSlot,
                                const FidoAddress& netmailOrigin) {
  PacketVerdict verdict;
  verdict.error = Refusal(packet, info, ownSlot, netmailOrigin);
  if (verdict.error)
    return verdict;
  verdict.take = true;
  verdict.oneliner.text = WithoutControls(packet.text);
  verdict.oneliner.colour = packet.colour;
  verdict.oneliner.writer = WithoutControls(packet.writer);
  verdict.oneliner.bbs = BbsNumberOfSourceSlot(packet.sourceSlot, ownSlot);
  verdict.oneliner.date = packet.date;
  verdict.oneliner.time = packet.time;
  return verdict;
}
