#include "door/interbbs/league_off_reason.h"

#include <cstring>

#include "door/interbbs/league_exchange.h"

namespace {

std::string Quoted(const char* text) {
  return "\"" + std::string(text) + "\"";
}

// Entries that share the name or the address: the likely misspelt one.
void AddNearEntries(const InterBbsInfo& info, std::vector<std::string>& lines) {
  for (int slot = 0; slot < info.NodeCount(); ++slot) {
    const InterBbsNode& node = info.NodeAt(slot);
    const bool sameName = std::strcmp(node.name, info.SystemNameText()) == 0;
    const bool sameAddress = std::strcmp(node.address, info.SystemAddressText()) == 0;
    if (sameName != sameAddress) {
      lines.push_back("InterBBS.Cfg entry " + std::to_string(slot + 1) + " is " +
                      Quoted(node.name) + " at " + Quoted(node.address));
    }
  }
}

}  // namespace

std::vector<std::string> LeagueOffReason(const InterBbsInfo& info, bool interBbsActive) {
  if (interBbsActive)
    return {};
  std::vector<std::string> lines;
  if (info.LastResult() == InterBbsResult::Success) {
    lines.push_back(
        "Error: this BBS is not in the node list: BBS.Cfg (" +
        Quoted(info.SystemConfigPath().c_str()) + ") names " + Quoted(info.SystemNameText()) +
        " on line " + std::to_string(info.SystemNameLine()) + " and " +
        Quoted(info.SystemAddressText()) + " on line " + std::to_string(info.SystemAddressLine()) +
        ", and no entry of InterBBS.Cfg has both (letter case and blanks count)");
    AddNearEntries(info, lines);
    return lines;
  }
  if (const char* line = InterBbsStartupLogLine(info.LastResult()))
    lines.push_back(line);
  else if (info.LastResult() == InterBbsResult::OutOfMemory)
    lines.push_back("Error: Not enough memory for the node list");
  if (!info.ConfigurationProblem().empty())
    lines.push_back(info.ConfigurationProblem());
  return lines;
}
