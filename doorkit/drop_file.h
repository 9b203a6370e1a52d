#pragma once
// Drop files: what the BBS tells the door about the caller.
//
// Kinds, with the lines read (counted from 1):
//   DOOR32.SYS    1 comm type (0 local, 1 serial, 2 socket), 2 handle, 3 bps, 6 real name,
//                 7 alias, 8 security, 9 minutes left, 10 emulation (0 plain, 1 ANSI,
//                 2 Avatar, 3-4 ANSI), 11 node (optional)
//   DOOR.SYS      1 COMn:, 2 bps, 4 node, 10 name, 11 location, 15 security, 18 seconds left,
//                 19 minutes left, 20 GR/RIP (ANSI) or NG/7E (plain); 36 alias (optional)
//   DORINFOn.DEF  1 BBS name, 4 COMn, 5 "bps BAUD,...", 7 first name, 8 last name,
//                 9 location, 10 graphics (0 plain, 1 or 2 ANSI), 11 security, 12 minutes left
//   CHAIN.TXT     2 alias, 3 real name, 11 security, 14 ANSI 1/0, 16 seconds left;
//                 20 bps ("KB" when local), 21 COM port, 22 BBS name, 32 node (optional)
// Lines may end in CR, LF or CR LF, blanks around values are trimmed, and the lines after the
// last required one may be missing. Control characters in texts become blanks. Time left is
// clamped to 1 minute to 24 hours, security to 0-65535.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DropFileKind { kDoor32, kDoorSys, kDorInfo, kChainTxt };

struct DropFileInfo {
  std::string userName;
  std::string userAlias;
  std::string location;
  std::uint16_t security = 0;
  bool ansi = false;
  bool avatar = false;
  std::uint32_t bps = 0;
  int port = 0;  // 0 for COM1
  std::optional<unsigned> node;
  std::string bbsName;
  int timeLeftMinutes = 0;
  int commType = -1;  // DOOR32.SYS only
  int handle = -1;    // DOOR32.SYS only
};

// Parses the text of a drop file of the given kind. False with a reason in problem when a
// required line is missing or holds no usable value.
bool ParseDropFile(DropFileKind kind, std::string_view text, DropFileInfo& info,
                   std::string& problem);

// The kind a file name says (door32.sys, door.sys, dorinfo*.def, chain.txt, any case).
std::optional<DropFileKind> DropFileKindFromName(const std::string& path);

// For a file whose name says nothing: DOOR.SYS when its first line names a COM port, else
// DOOR32.SYS.
DropFileKind GuessDropFileKind(std::string_view text);

// Finds the drop file: option (from /D) names a file or a directory; without it the current
// directory is searched. In a directory DOOR32.SYS, DOOR.SYS, DORINFOn.DEF (n the node;
// DORINFO1.DEF for node 1) and CHAIN.TXT are tried in that order, ignoring case. False when
// none exists; path then names what was looked for (the file named, or the full path of the
// directory followed by the four names).
bool FindDropFile(const std::string& option, unsigned node, std::string& path, DropFileKind& kind);
