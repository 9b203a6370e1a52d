#pragma once
// Why InterBBS mode is off, in the words /TEST and /MAINT give the sysop.

#include <string>
#include <vector>

#include "door/interbbs/interbbs_info.h"

// Nothing when InterBBS mode is on. Otherwise the log line a call writes for the failed
// configuration ("Error: Can not open BBS.Cfg" and the like) followed by what was found, in
// which file and on which line, and what was expected there; or, when both files were read,
// "Error: this BBS is not in the node list" with the name and address compared, quoted so that
// a stray blank shows, and the entries that have one of the two.
std::vector<std::string> LeagueOffReason(const InterBbsInfo& info, bool interBbsActive);
