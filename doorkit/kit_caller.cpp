/*
 * Builds the caller record in layers: defaults, then the drop file or the sysop's values, then the
 * options, and last the speed and port, which local mode fixes. The order matters, because a later
 * layer overwrites an earlier one.
 */
#include "doorkit/kit_caller.h"

#include <algorithm>

void FillCaller(KitCaller& caller, const KitOptions& options, const DropFileInfo* drop,
                bool local) {
  // The reset below empties the whole record, so BbsDirectory has to be set after this call.
  std::string bbsName = caller.BbsName;  // from a configuration keyword, if any
  caller = KitCaller{};
  caller.BbsName = bbsName;
  if (drop) {
    caller.UserName = drop->userName;
    caller.UserAlias = drop->userAlias;
    caller.Location = drop->location;
    caller.SecurityLevel = drop->security;
    caller.Ansi = drop->ansi || drop->avatar;
    caller.Avatar = drop->avatar;
    caller.Bps = drop->bps;
    caller.Port = drop->port;
    caller.Node = drop->node.value_or(1);
    if (!drop->bbsName.empty())
      caller.BbsName = drop->bbsName;
    caller.TimeLeft = drop->timeLeftMinutes;
  } else {
    caller.UserName = "Sysop";
    caller.SecurityLevel = 65535;
    caller.Ansi = true;
    caller.TimeLeft = 60;
  }
  if (options.userName)
    caller.UserName = *options.userName;
  // A name given by option comes without a handle of its own: the drop file's handle belongs
  // to the caller the BBS named.
  if (caller.UserAlias.empty() || options.userName)
    caller.UserAlias = caller.UserName;
  if (options.location)
    caller.Location = *options.location;
  if (options.security)
    caller.SecurityLevel = *options.security;
  if (options.node)
    caller.Node = *options.node;
  if (options.bbsName)
    caller.BbsName = *options.bbsName;
  // Held to one minute up to a day: 0 becomes 1, 2000 becomes 1440.
  if (options.timeLeft)
    caller.TimeLeft = std::clamp(*options.timeLeft, 1, 24 * 60);
  // Can only shorten the time: with 45 minutes left, 30 gives 30 and 60 leaves 45. Zero or less
  // sets no limit.
  if (options.maxTime && *options.maxTime > 0)
    caller.TimeLeft = std::min(caller.TimeLeft, *options.maxTime);
  // 0 switches both off, 1 gives ANSI alone, 2 gives both.
  if (options.graphics) {
    caller.Ansi = *options.graphics >= 1;
    caller.Avatar = *options.graphics == 2;
  }
  if (local) {
    caller.Bps = 0;
    caller.Port = -1;
  } else {
    if (options.bps)
      caller.Bps = *options.bps;
    // The option counts ports from 1 and the field from 0, so 1 becomes 0; an option of 0 also
    // stays at 0.
    if (options.port)
      caller.Port = std::max(*options.port - 1, 0);
  }
}

std::string CallerLogLine(const KitCaller& caller) {
  constexpr std::size_t kNameLength = 40;
  return "Caller " + caller.UserName.substr(0, kNameLength) + ", security " +
         std::to_string(caller.SecurityLevel) + ", " + std::to_string(caller.TimeLeft) +
         " minutes left";
}
