#pragma once
// Beta BBS (2:250/102, slot 1) of a league of three, as the InterBBS targets read it: Alpha BBS
// in slot 0 (2:250/101), Gamma BBS in slot 2, a point in zone 1 (1:100/5.2).

#include <string>

// Writes BBS.Cfg and InterBBS.Cfg into the current directory; the two directories must exist.
void WriteThreeBbsLeague(const std::string& inbound, const std::string& netmail);
