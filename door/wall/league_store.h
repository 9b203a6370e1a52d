#pragma once
// The league's side on the wall: the oneliners that one collection of netmail took, stored with
// their writers' credits in one two-file step under the data-store lock, and the rule that keeps
// a oneliner from being stored twice.

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/dos_date_time.h"
#include "datastore/oneliner_file.h"
#include "datastore/user_name_index.h"
#include "door/call/door_call.h"

// A oneliner that arrived from the league, as the wall stores it.
struct LeagueArrival {
  std::string text;  // at most 76 characters
  std::int16_t colour = 0;
  std::string writer;    // the writer's user name on the sending BBS
  std::int16_t bbs = 0;  // BBS number: the league slot it came from, as the wall counts it
  DosDate date;
  DosTime time;
  // The file that carried it, removed by the same commit that stores it; empty for none.
  std::string carrier;
};

enum class LeagueArrivalResult {
  Stored,
  AlreadyOnWall,  // the same oneliner (text, writer, BBS, date and time) is on the wall
  UserNotAdded,   // the writer could not be found or added in the user file
  NotStored,      // the data files could not be written: nothing of the batch is stored
};

struct LeagueArrivalOutcome {
  LeagueArrivalResult result = LeagueArrivalResult::NotStored;
  // The store's log lines for a stored arrival, in order; a refused or failed one has none (its
  // caller says why in one line).
  std::vector<std::string> lines;
};

// True when a oneliner with this text, writer, BBS, date and time is among the stored slots of
// the wall image. The colour is not part of what makes two the same.
bool OnWall(const OnelinerFile& wall, const std::string& text, std::int32_t writer,
            std::int16_t bbs, const DosDate& date, const DosTime& time);

// Stores the arrivals in their order, all in one step: under one data-store lock each writer is
// found or added by name through writers (a fresh user file gets the door's own user first), an
// arrival already on the wall (as it stood, or as the arrivals before it left it) is refused,
// and the rest are placed on the wall with the InterBBS mark, each writer credited once for all
// of their oneliners, and the carriers of the stored ones removed, as one commit. When the
// commit fails nothing is stored, no carrier removed, and the image in memory is the file's
// again. A writer's record that cannot be read or written leaves their oneliners stored without
// the credit, as the caller's own store does. writers must be made on the call's user file.
std::vector<LeagueArrivalOutcome> StoreLeagueArrivals(DoorCall& call, UserNameIndex& writers,
                                                      const std::vector<LeagueArrival>& arrivals);
