#pragma once
// The kit's command-line options. Options begin with '/' or '-' and are matched ignoring
// case; an option's value is always the next argument (so "/D /bbs/node1" works). Arguments
// that are no kit option are ignored: they belong to the door.

#include <cstdint>
#include <optional>
#include <string>

struct KitOptions {
  std::optional<std::string> configFile;  // /C
  std::optional<std::string> dropFile;    // /D: a file, or the directory to look in
  std::optional<unsigned> node;           // /N
  std::optional<int> graphics;            // /G: 0 plain, 1 ANSI, 2 Avatar
  std::optional<std::uint32_t> bps;       // /B
  std::optional<int> port;                // /P: COM number, 1 for the first port
  std::optional<int> maxTime;             // /MAXTIME minutes
  std::optional<int> timeLeft;            // /TIMELEFT minutes
  std::optional<std::string> bbsName;     // /BBSNAME
  std::optional<std::string> userName;    // /USERNAME
  std::optional<std::uint16_t> security;  // /SECURITY
  std::optional<std::string> location;    // /LOCATION
  std::optional<int> socketFd;            // /SOCKET: the caller's inherited socket
  bool local = false;                     // /LOCAL
  bool silent = false;                    // /SILENT: no local mirror
  bool utf8 = false;                      // /UTF8
};

enum class OptionsResult { kOk, kHelp, kMissingValue };

// Reads the kit's options from argv[1..argc-1] into options. kMissingValue names the option in
// problem.
OptionsResult ParseKitOptions(int argc, char** argv, KitOptions& options, std::string& problem);

// The kit's option summary, as printed for /? and /HELP.
std::string KitOptionSummary();

// A decimal number: leading blanks, an optional sign, then digits up to the first other
// character; nullopt when there are no digits. Values beyond the int range are clamped.
std::optional<long long> ParseLeadingNumber(const std::string& text);
