#pragma once
// The league's traffic: one packet per other BBS for every new oneliner, and the collection of
// the packets that arrived. The wall and the door kit stay outside: the door hands in where the
// lines go and how a oneliner is stored.

#include <cstdint>
#include <functional>
#include <string>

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
  NotStored,      // the oneliner file could not be written
};

// Finds or adds the writer in the user file, stores the oneliner with the InterBBS mark and
// credits the writer.
using LeagueStore = std::function<LeagueStoreResult(const LeagueOneliner&)>;

// Logs "Sending InterBBS oneliner" and sends a packet of the oneliner from ownSlot to every
// other BBS of the node list. A failed send does not stop the others; true when none failed.
bool SendOnelinerToLeague(InterBbsInfo& info, const char* text, std::int16_t colour,
                          const char* writer, int ownSlot, const DosDate& date, const DosTime& time,
                          LeagueOutput& output);

// Collects every message for this BBS from the netmail directory, in the order they were
// written, and stores the oneliners of the packets that CheckLeaguePacket takes. Each collected
// message is gone from the directory afterwards, stored or refused; the BBS's other netmail is
// left alone. Progress lines use CHECKINGNETMAILTEXT, PROCESSINGINTERBBSTEXT and
// NONEWINTERBBSMESSAGE of settings.
void ProcessInterBbsMail(InterBbsInfo& info, int ownSlot, const Settings& settings,
                         const LeagueStore& store, LeagueOutput& output);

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
                            const Settings& settings, const LeagueStore& store,
                            LeagueStartupKit& kit, LeagueOutput& mailOutput);
