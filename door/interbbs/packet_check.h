#pragma once
// Whether a league packet that arrived may reach the wall. Netmail is unauthenticated and may
// come from anyone who can drop a file into the netmail directory, so a packet is taken only
// when it is intact, meant for this BBS in this league, and comes from the BBS the node list
// names, at the address the node list gives, both in the packet and on the netmail itself.

#include <cstdint>
#include <string>

#include "datastore/dos_date_time.h"
#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/interbbs_packet.h"
#include "ftn/fido_address.h"

// A oneliner of the league as the wall stores it.
struct LeagueOneliner {
  std::string text;  // at most 76 characters, no control characters
  std::int16_t colour = 0;
  std::string writer;    // the writer's user name on the sending BBS, at most 40 characters
  std::int16_t bbs = 0;  // BBS number: 0 this BBS, else the league slot it came from
  DosDate date;
  DosTime time;
};

struct PacketVerdict {
  bool take = false;
  const char* error = nullptr;  // the "Error: " log line when not taken
  LeagueOneliner oneliner;      // when taken
};

// The BBS number a oneliner from sourceSlot is stored with: slot 0 becomes the own slot and
// the own slot becomes 0, so that 0 always means this BBS.
std::int16_t BbsNumberOfSourceSlot(int sourceSlot, int ownSlot);

// Refusals, in this order: a wrong checksum; another destination slot or address (letter case
// counts) or league: re-routing; this BBS's own slot as the source; a source slot without a
// node; a source address, or an origin of the netmail, other than the node's; a command other
// than adding a oneliner; a text, or a writer, of nothing but blanks. A packet taken
// has its text and writer with each control character (below 0x20, and 0x7F) made a blank.
PacketVerdict CheckLeaguePacket(const InterBbsPacket& packet, const InterBbsInfo& info, int ownSlot,
                                const FidoAddress& netmailOrigin);
