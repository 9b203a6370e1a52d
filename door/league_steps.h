#pragma once
// The league's steps in a run of the door: the InterBBS configuration read for the run and
// installed in the call, the wall's side of a packet that arrived, the collection at the start
// of a call and the send of the caller's oneliner.

#include <cstdint>
#include <memory>
#include <string>

#include "datastore/dos_date_time.h"
#include "door/call/door_call.h"
#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/league_exchange.h"

inline constexpr const char* kNodeConfigFileName = "InterBBS.Cfg";

// Reads systemConfig and InterBBS.Cfg into league under the program's identity and looks for
// this BBS in the node list: InterBBS mode is active when both files were read and it is there,
// and OwnNodeIndex is its slot (0 otherwise). The call gets the node names and the send of the
// caller's oneliner on league, which must outlive it. A second reading starts afresh.
void ReadLeagueConfiguration(DoorCall& call, InterBbsInfo& league, const char* systemConfig);

// After the configuration file: BBSCONFIGFILENAME, when it names another file than BBS.Cfg, is
// read in its place.
void RereadRenamedLeagueConfiguration(DoorCall& call, InterBbsInfo& league);

// How the oneliners of a collection reach the call's wall (StoreLeagueArrivals, under the
// data-store lock): each writer found or added by name (a fresh user file gets the door's own
// user first), a oneliner already on the wall refused, the rest stored and credited in one step
// that removes their claimed message files. The writers are looked up in one UserNameIndex for
// the whole collection.
std::unique_ptr<LeagueStore> WallLeagueStore(DoorCall& call);

// The league's step at the start of a call, before the menu keys are built: the kit's pause,
// the count of the transfer protocols (a warning in the log when there are none), the log line
// for a configuration that was not taken, and with InterBBS mode active the league's banner and
// the waiting netmail, collected with the inactivity time-out off. Progress lines go to the
// sysop's local view only; refused packets are logged.
void CheckLeagueAtCallStart(DoorCall& call, InterBbsInfo& league);

// Sends the caller's stored oneliner to the other BBSes of the league when InterBBS mode is
// active and the caller has the SendInterBBS right; the writer is the caller's name.
void SendCallerOnelinerToLeague(DoorCall& call, InterBbsInfo& league, const char* text,
                                std::int16_t colour, const DosDate& date, const DosTime& time);
