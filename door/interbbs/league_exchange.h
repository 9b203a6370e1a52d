#pragma once
// The league's traffic: one packet per other BBS for every new oneliner, and the collection of
// the packets that arrived. The wall and the door kit stay outside: the door hands in where the
// lines go and how a oneliner is stored.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datastore/dos_date_time.h"
#include "door/config/settings.h"
#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/packet_check.h"

// Where the league's lines go; the door decides by its state (a caller on line or not).
class LeagueOutput {
 public:
  virtual ~LeagueOutput() = default;
  // Progress text, with its own line ends ("\r" alone lets the next line overwrite it).
  virtual void Progress(const std::string& text) = 0;
  // A log line: "Error: ..." refusals and the notes of the traffic.
  virtual void Log(const std::string& line) = 0;
};

enum class LeagueStoreResult {
  Stored,
  AlreadyOnWall,  // the same oneliner (text, writer, BBS, date and time) is on the wall
  UserNotAdded,   // the writer could not be found or added in the user file
  NotStored,      // the data files could not be written
};

// A packet's oneliner for the wall, and the claimed message file that carried it (empty when
// the message was not claimed).
struct ClaimedOneliner {
  LeagueOneliner oneliner;
  std::string claimPath;
};

struct LeagueStoreOutcome {
  LeagueStoreResult result = LeagueStoreResult::NotStored;
  std::vector<std::string> lines;  // the store's own log lines for the oneliner
};

// How the oneliners of a collection reach the wall.
class LeagueStore {
 public:
  virtual ~LeagueStore() = default;
  // Runs work where no other collector's store can be under way, after whatever a collector
  // that died left half done in the data files was finished (under the data-store lock).
  virtual void WhileSettled(const std::function<void()>& work) = 0;
  // Finds or adds each writer, stores the oneliners with the InterBBS mark and credits them,
  // all in one step whose commit also removes the claimed file of each oneliner it stores. One
  // outcome per oneliner, in their order.
  virtual std::vector<LeagueStoreOutcome> Store(const std::vector<ClaimedOneliner>& oneliners) = 0;
};

// Logs "Sending InterBBS oneliner" and sends a packet of the oneliner from ownSlot to every
// other BBS of the node list. A failed send does not stop the others, and is logged with the
// BBS it was for; true when none failed.
bool SendOnelinerToLeague(InterBbsInfo& info, const char* text, std::int16_t colour,
                          const char* writer, int ownSlot, const DosDate& date, const DosTime& time,
                          LeagueOutput& output);

// Collects the messages for this BBS from the netmail directory, in the order they were
// written, after the claims of collectors that are gone, and stores the oneliners of the
// packets that CheckLeaguePacket takes, all in one step. Each message is claimed before it is
// read for good and its file goes with the commit that stores its oneliner; a message refused
// is kept under a name no scan reads ("12.bad", logged); one whose store failed goes back under
// its own name (or, where that is taken, stays claimed for the next collector after this
// process); one that fails its checksum while it is younger
// than kUnsettledMessageSeconds is left in place. The BBS's other netmail is left alone. The
// log lines of each message come in the order of the messages, after the store. Progress lines
// use CHECKINGNETMAILTEXT, PROCESSINGINTERBBSTEXT and NONEWINTERBBSMESSAGE of settings.
void ProcessInterBbsMail(InterBbsInfo& info, int ownSlot, const Settings& settings,
                         LeagueStore& store, LeagueOutput& output);

// The log line for a configuration that was not taken, by the result ReadConfiguration left;
// null for the results that log nothing (a BBS missing from its node list among them).
const char* InterBbsStartupLogLine(InterBbsResult result);

// The door kit as the league's step of the start-up needs it.
class LeagueStartupKit {
 public:
  virtual ~LeagueStartupKit() = default;
  virtual void Log(const std::string& line) = 0;
  virtual void SetAttribute(std::uint8_t attribute) = 0;
  virtual void Print(const std::string& text) = 0;
  virtual int InactivityTimeout() const = 0;  // seconds, 0 off
  virtual void SetInactivityTimeout(int seconds) = 0;
};

// Logs why the configuration was not taken; with InterBBS mode active, finds the own slot again
// (into ownNodeIndex), shows the league and this BBS in the kit and collects the waiting mail
// with the inactivity time-out off. The kit's pause and the count of transfer protocols come
// before it.
void CheckInterBbsAtStartup(InterBbsInfo& info, bool interBbsActive, std::uint16_t& ownNodeIndex,
                            const Settings& settings, LeagueStore& store, LeagueStartupKit& kit,
                            LeagueOutput& mailOutput);
