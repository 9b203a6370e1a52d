#include "door/interbbs/league_exchange.h"

#include <cstdio>
#include <cstring>

#include "door/interbbs/interbbs_packet.h"
#include "door/interbbs/netmail.h"

bool SendOnelinerToLeague(InterBbsInfo& info, const char* text, std::int16_t colour,
                          const char* writer, int ownSlot, const DosDate& date, const DosTime& time,
                          LeagueOutput& output) {
  output.Log("Sending InterBBS oneliner");
  InterBbsPacket packet;
  packet.command = InterBbsPacket::kAddOneliner;
  packet.league = info.LeagueNumber();
  packet.sourceSlot = static_cast<std::uint16_t>(ownSlot);
  packet.sourceAddress = info.NodeAt(ownSlot).address;
  packet.text = text;
  packet.writer = writer;
  packet.colour = colour;
  packet.date = date;
  packet.time = time;

  bool allSent = true;
  for (int slot = 0; slot < info.NodeCount(); ++slot) {
    // A gap in the node list's numbers is nobody to send to.
    if (slot == ownSlot || info.NodeAt(slot).IsEmpty())
      continue;
    packet.destinationSlot = static_cast<std::uint16_t>(slot);
    packet.destinationAddress = info.NodeAt(slot).address;
    std::uint8_t bytes[InterBbsPacket::kSize];
    packet.Encode(bytes);
    if (!SendNetmail(info, slot, bytes, sizeof bytes))
      allSent = false;
  }
  return allSent;
}

namespace {

const char* StoreRefusal(LeagueStoreResult result) {
  switch (result) {
    case LeagueStoreResult::Stored:
      return nullptr;
    case LeagueStoreResult::AlreadyOnWall:
      return "Error: InterBBS oneliner already on the wall";
    case LeagueStoreResult::UserNotAdded:
      return "Error: Could not add InterBBS user";
    case LeagueStoreResult::NotStored:
      break;
  }
  return "Error: Could not add InterBBS oneliner";
}

std::string ProcessingLine(const char* text, const InterBbsPacket& packet) {
  char line[160];
  std::snprintf(line, sizeof line, "%s (BBS %3i -> BBS %3i)\r", text, packet.sourceSlot + 1,
                packet.destinationSlot + 1);
  return line;
}

}  // namespace

void ProcessInterBbsMail(InterBbsInfo& info, int ownSlot, const Settings& settings,
                         const LeagueStore& store, LeagueOutput& output) {
  output.Progress(std::string(settings.CHECKINGNETMAILTEXT) + "\r\n\n");
  bool delivered = false;
  for (;;) {
    // Zeroed for every message, so that a short record cannot carry over bytes of the last.
    std::uint8_t bytes[InterBbsPacket::kSize] = {};
    FidoAddress origin;
    if (!ReceiveNetmail(info, bytes, sizeof bytes, &origin))
      break;
    delivered = true;
    InterBbsPacket packet = InterBbsPacket::Decode(bytes);
    output.Progress(ProcessingLine(settings.PROCESSINGINTERBBSTEXT, packet));
    PacketVerdict verdict = CheckLeaguePacket(packet, info, ownSlot, origin);
    if (!verdict.take) {
      output.Log(verdict.error);
      continue;
    }
    output.Log("Processing InterBBS oneliner");
    if (const char* refusal = StoreRefusal(store(verdict.oneliner)))
      output.Log(refusal);
  }
  if (info.LastResult() == InterBbsResult::FileError)
    output.Log("Error: Could not remove InterBBS message from the netmail directory");
  if (!delivered)
    output.Progress(settings.NONEWINTERBBSMESSAGE);
}

const char* InterBbsStartupLogLine(InterBbsResult result) {
  switch (result) {
    case InterBbsResult::InvalidMailer:
      return "Error: Invalid InterBBS mailer";
    case InterBbsResult::InvalidInboundDirectory:
      return "Error: Invalid inbound directory";
    case InterBbsResult::InvalidNetmailDirectory:
      return "Error: Invalid netmail directory";
    case InterBbsResult::CannotOpenSystemConfig:
      return "Error: Can not open BBS.Cfg";
    case InterBbsResult::CannotOpenNodeConfig:
      return "Error: Can not open InterBBS.Cfg";
    case InterBbsResult::CannotReadSystemConfig:
      return "Error: Can not read BBS.Cfg";
    case InterBbsResult::CannotReadNodeConfig:
      return "Error: Can not read InterBBS.Cfg";
    default:
      return nullptr;
  }
}

void CheckInterBbsAtStartup(InterBbsInfo& info, bool interBbsActive, std::uint16_t& ownNodeIndex,
                            const Settings& settings, const LeagueStore& store,
                            LeagueStartupKit& kit, LeagueOutput& mailOutput) {
  if (const char* line = InterBbsStartupLogLine(info.LastResult()))
    kit.Log(line);
  if (!interBbsActive)
    return;
  int own = info.FindOwnNode();
  if (own < 0)
    return;
  ownNodeIndex = static_cast<std::uint16_t>(own);
  char line[160];
  kit.SetAttribute(10);
  std::snprintf(line, sizeof line, "InterBBS Mode Active - League %u\r\n\n", info.LeagueNumber());
  kit.Print(line);
  kit.SetAttribute(15);
  std::snprintf(line, sizeof line, "%s (%s)\r\n\n", info.NodeAt(own).name,
                info.NodeAt(own).address);
  kit.Print(line);
  int timeout = kit.InactivityTimeout();
  kit.SetInactivityTimeout(0);
  ProcessInterBbsMail(info, own, settings, store, mailOutput);
  kit.SetInactivityTimeout(timeout);
}
