#pragma once
// DoorCall: everything one run of the door works with. The program owns one for the whole call
// and passes it by reference to the wall, the screens and the hooks: the two data files of the
// door directory, the caller's values set at start-up, the top table and the writers on show,
// the settings, the protocol table and the random numbers. What only the screens keep (the
// view, the menu keys, saved screens and cells) is their own CallScreen beside the call
// (door/screen/call_screen.h). Nothing of it is global, so a test builds a call on a scratch
// folder and two calls can live in one process.
// The league's configuration sits above the call: the program owns it and installs what the
// call needs of it (the node names of the BBS view, the send of a stored oneliner).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datastore/dos_date_time.h"
#include "datastore/oneliner_file.h"
#include "datastore/user_file.h"
#include "door/config/random.h"
#include "door/config/settings.h"

inline constexpr const char* kOnelinerDataFileName = "QuilData.Dbf";
inline constexpr const char* kUserDataFileName = "QuilUser.Dbf";
// The name of the door's own user record; it writes no oneliners of its own but is always in the
// user file, at index 0 of a fresh one.
inline constexpr const char* kDoorUserName = "Quillboard";

// The caller's rights as read from the caller's user record at start-up.
struct UserRights {
  bool WriteOneliners = false;
  bool DeleteOneliners = false;
  bool ReplaceOneliners = false;
  bool ViewBulletins = false;
  bool DownloadBulletins = false;
  bool SendInterBBS = false;
};

// A name of the top table or of a writer on the wall: 40 characters and a zero byte.
inline constexpr int kNameEntrySize = 41;
using NameEntry = std::array<char, kNameEntrySize>;

// The top table as start-up ranked it in its one pass over the user file (PrepareUserFile),
// with the file's version just after: BuildTopTable takes it in place of another pass while the
// file, the door's own record, HANDLES and the table's length are as they were. Held until then.
struct HeldTopTable {
  bool Held = false;
  UserFile::Version FileVersion;
  std::int32_t DoorUserIndex = -1;
  bool Handles = false;
  std::vector<NameEntry> Names;
  std::vector<std::uint16_t> Counts;
};

// The league's node list as the BBS view needs it, installed by the program from the league's
// configuration; without it the league has no nodes and every oneliner of the BBS view shows
// UNKNOWNBBSTEXT in InterBBS mode.
struct LeagueNodeNames {
  int nodeCount = 0;
  std::function<std::string(int slot)> name;
};

// Hands a oneliner the caller has just stored to the league; installed by the program, empty
// when there is nothing to send to.
using LeagueSender = std::function<void(const char* text, std::int16_t colour, const DosDate& date,
                                        const DosTime& time)>;

struct DoorCall {
  // The data files are doorDirectory/QuilData.Dbf and doorDirectory/QuilUser.Dbf, each name at
  // most 80 characters as every record file's; the program gives "." (its current directory).
  explicit DoorCall(const std::string& doorDirectory);
  DoorCall(const DoorCall&) = delete;
  DoorCall& operator=(const DoorCall&) = delete;

  // Both constructed with mode 0; every operation passes its own open mode. The user file is
  // declared last, so it is destroyed first.
  OnelinerFile OnelinerDataFile;
  UserFile UserDataFile;

  // Index of the door's own user record (left out of the top table, never modified through).
  std::int32_t DoorUserIndex = -1;
  // Index of the caller's user record: the writer of the caller's oneliners.
  std::int32_t CallerIndex = -1;
  // The name the caller's record was found or added under (control bytes blanked, at most 40
  // characters), so the record is found again when the editor renumbers the users meanwhile.
  std::string CallerName;
  // The caller's Messages as read at start-up (the "your lines" counter).
  std::uint16_t CallerMessages = 0;
  UserRights CallerRights;

  // InterBBS mode and this BBS's slot in the league (0 while inactive), the league's node names
  // and the send of the caller's oneliner, all set by the program from the league's
  // configuration.
  bool InterBbsActive = false;
  std::uint16_t OwnNodeIndex = 0;
  LeagueNodeNames LeagueNodes;
  LeagueSender SendToLeague;
  // The echomail wall, installed by the program when it is set up: the post of a oneliner the
  // caller has just stored, and the source BBS of a wall line read from the echo area (its BBS
  // number from kFirstEchoBbs on; empty for a number the echo state does not name).
  LeagueSender PostToEcho;
  std::function<std::string(std::int16_t bbs)> EchoSourceName;
  // Entries of the transfer-protocol table in use.
  int ProtocolCount = 0;
  // The key of the caller's transfer protocol, 0 until chosen; it starts from the kit's caller
  // information and is kept for the call.
  char CurrentProtocolKey = 0;

  // True from the start of the main loop until the before-exit routine clears it.
  bool MainLoopStarted = false;

  // Top-table buffers (ReserveTopTableBuffers): the TOPTABLELENGTH rows the screen shows.
  std::vector<std::uint16_t> TopCounts;
  std::vector<NameEntry> TopNames;
  HeldTopTable StartupTopTable;
  // One name per line of the wall on show: WallWriters[i - WindowStart] belongs to slot i.
  std::vector<NameEntry> WallWriters;

  // Named with :: because the members take the names of their types.
  ::Settings Settings;
  ::ProtocolTable ProtocolTable;
  RandomState Random;
};
