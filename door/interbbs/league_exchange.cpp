#include "door/interbbs/league_exchange.h"

#include <cstdio>
#include <cstring>

#include "base/file_names.h"
#include "door/interbbs/interbbs_packet.h"
#include "door/interbbs/message_file.h"
#include "door/interbbs/netmail.h"
#include "door/interbbs/netmail_claim.h"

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
    if (!SendNetmail(info, slot, bytes, sizeof bytes)) {
      allSent = false;
      char line[200];
      std::snprintf(line, sizeof line,
                    "Error: Could not write the InterBBS message for BBS %i (%s, %s)", slot + 1,
                    info.NodeAt(slot).name, info.NodeAt(slot).address);
      output.Log(line);
    }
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

// A record whose checksum fails may be a message its tosser is still writing.
bool LooksUnfinished(const std::uint8_t* record, std::size_t size) {
  return size >= InterBbsPacket::kSize && !InterBbsPacket::Decode(record).checksumMatches;
}

// One collected message: its log lines so far, and what becomes of its file.
struct Collected {
  ReceivedNetmail message;
  std::vector<std::string> lines;
  bool refused = false;       // set aside whatever the store does
  std::ptrdiff_t batch = -1;  // its oneliner's place in the store's batch
};

// A refused message kept under a name no scan reads again, the log naming it.
bool SetAside(const std::string& directory, const ReceivedNetmail& message, LeagueOutput& output) {
  if (message.claimPath.empty())
    return false;  // not claimed: left where it is
  std::string keptAs;
  if (!SetMessageFileAside(message.claimPath, directory, message.number, keptAs)) {
    output.Log("Error: Could not set the refused InterBBS message " + message.name +
               " aside - it stays as " + message.claimPath);
    return false;
  }
  output.Log("InterBBS message " + message.name + " kept as " +
             JoinPath(directory.c_str(), keptAs.c_str()));
  return true;
}

}  // namespace

void ProcessInterBbsMail(InterBbsInfo& info, int ownSlot, const Settings& settings,
                         LeagueStore& store, LeagueOutput& output) {
  output.Progress(std::string(settings.CHECKINGNETMAILTEXT) + "\r\n\n");
  std::size_t keptAside = 0;
  store.WhileSettled([&info, &keptAside] { keptAside = TakeOverNetmailClaims(info); });
  std::vector<Collected> collected;
  std::vector<ClaimedOneliner> batch;
  for (;;) {
    // Zeroed for every message, so that a short record cannot carry over bytes of the last.
    std::uint8_t bytes[InterBbsPacket::kSize] = {};
    Collected item;
    if (!ReceiveNetmail(info, bytes, sizeof bytes, item.message, LooksUnfinished))
      break;
    InterBbsPacket packet = InterBbsPacket::Decode(bytes);
    output.Progress(ProcessingLine(settings.PROCESSINGINTERBBSTEXT, packet));
    PacketVerdict verdict = CheckLeaguePacket(packet, info, ownSlot, item.message.origin);
    if (verdict.take) {
      item.lines.push_back("Processing InterBBS oneliner");
      item.batch = static_cast<std::ptrdiff_t>(batch.size());
      batch.push_back({verdict.oneliner, item.message.claimPath});
    } else {
      item.lines.push_back(verdict.error);
      item.refused = true;
    }
    collected.push_back(std::move(item));
  }
  const std::vector<LeagueStoreOutcome> outcomes =
      batch.empty() ? std::vector<LeagueStoreOutcome>() : store.Store(batch);
  const std::string directory = ResolveFileName(info.NetmailDirectoryText());
  for (const Collected& item : collected) {
    for (const std::string& line : item.lines)
      output.Log(line);
    bool refused = item.refused;
    if (item.batch >= 0) {
      const LeagueStoreOutcome outcome = static_cast<std::size_t>(item.batch) < outcomes.size()
                                             ? outcomes[static_cast<std::size_t>(item.batch)]
                                             : LeagueStoreOutcome{};
      for (const std::string& line : outcome.lines)
        output.Log(line);
      if (const char* refusal = StoreRefusal(outcome.result))
        output.Log(refusal);
      refused = outcome.result == LeagueStoreResult::AlreadyOnWall;
      // A store that failed decided nothing: the message goes back under its own name for the
      // next run. Where a new message took that name meanwhile the claim stays, and the next
      // collector after this process takes it over.
      if (outcome.result == LeagueStoreResult::UserNotAdded ||
          outcome.result == LeagueStoreResult::NotStored) {
        if (!item.message.claimPath.empty())
          ReleaseMessageFile(item.message.claimPath, directory, item.message.name);
      }
    }
    if (refused && SetAside(directory, item.message, output))
      ++keptAside;
  }
  if (keptAside > 0) {
    std::string shown = directory;
    while (shown.size() > 1 && shown.back() == '/')
      shown.pop_back();
    output.Log("Warning: " + std::to_string(keptAside) + " refused InterBBS message" +
               (keptAside == 1 ? "" : "s") + " kept in " + shown +
               " (*.bad) - remove them when read");
  }
  if (collected.empty())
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
                            const Settings& settings, LeagueStore& store, LeagueStartupKit& kit,
                            LeagueOutput& mailOutput) {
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
