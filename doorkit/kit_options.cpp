#include "doorkit/kit_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/file_names.h"

namespace {

enum class Option {
  kConfig,
  kDrop,
  kNode,
  kGraphics,
  kBps,
  kPort,
  kAddress,
  kIrq,
  kNoFossil,
  kNoFifo,
  kMaxTime,
  kSilent,
  kBbsName,
  kUserName,
  kTimeLeft,
  kSecurity,
  kLocation,
  kLocal,
  kSocket,
  kUtf8,
  kHelp
};

struct OptionName {
  const char* name;
  Option option;
  bool takesValue;
};

constexpr OptionName kOptions[] = {
    {"C", Option::kConfig, true},
    {"D", Option::kDrop, true},
    {"N", Option::kNode, true},
    {"G", Option::kGraphics, true},
    {"B", Option::kBps, true},
    {"P", Option::kPort, true},
    {"ADDRESS", Option::kAddress, true},
    {"IRQ", Option::kIrq, true},
    {"NOFOSSIL", Option::kNoFossil, false},
    {"NOFIFO", Option::kNoFifo, false},
    {"MAXTIME", Option::kMaxTime, true},
    {"SILENT", Option::kSilent, false},
    {"BBSNAME", Option::kBbsName, true},
    {"USERNAME", Option::kUserName, true},
    {"TIMELEFT", Option::kTimeLeft, true},
    {"SECURITY", Option::kSecurity, true},
    {"LOCATION", Option::kLocation, true},
    {"LOCAL", Option::kLocal, false},
    {"SOCKET", Option::kSocket, true},
    {"UTF8", Option::kUtf8, false},
    {"?", Option::kHelp, false},
    {"HELP", Option::kHelp, false},
};

int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

int NumberOr(const std::string& text, int fallback) {
  auto value = ParseLeadingNumber(text);
  return value ? ClampToInt(*value) : fallback;
}

}  // namespace

std::optional<long long> ParseLeadingNumber(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
    ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
    negative = text[pos++] == '-';
  long long value = 0;
  bool digits = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    digits = true;
    value = std::min<long long>(value * 10 + (text[pos] - '0'), 1LL << 40);
    ++pos;
  }
  if (!digits)
    return std::nullopt;
  return negative ? -value : value;
}

OptionsResult ParseKitOptions(int argc, char** argv, KitOptions& options, std::string& problem) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg || (arg[0] != '/' && arg[0] != '-'))
      continue;
    const OptionName* found = nullptr;
    for (const OptionName& entry : kOptions) {
      if (EqualsIgnoringAsciiCase(arg + 1, entry.name)) {
        found = &entry;
        break;
      }
    }
    if (!found)
      continue;
    if (found->option == Option::kHelp)
      return OptionsResult::kHelp;
    std::string value;
    if (found->takesValue) {
      if (i + 1 >= argc || !argv[i + 1]) {
        problem = arg;
        return OptionsResult::kMissingValue;
      }
      value = argv[++i];
    }
    switch (found->option) {
      case Option::kConfig:
        options.configFile = value;
        break;
      case Option::kDrop:
        options.dropFile = value;
        break;
      case Option::kNode:
        // A value that names no node leaves the drop file's node alone.
        if (int node = NumberOr(value, 0); node >= 1)
          options.node = static_cast<unsigned>(std::min(node, 65535));
        break;
      case Option::kGraphics:
        options.graphics = std::clamp(NumberOr(value, 1), 0, 2);
        break;
      case Option::kBps:
        options.bps = static_cast<std::uint32_t>(std::max(NumberOr(value, 0), 0));
        break;
      case Option::kPort:
        options.port = std::max(NumberOr(value, 1), 0);
        break;
      case Option::kMaxTime:
        options.maxTime = NumberOr(value, 0);
        break;
      case Option::kTimeLeft:
        options.timeLeft = NumberOr(value, 0);
        break;
      case Option::kBbsName:
        options.bbsName = value;
        break;
      case Option::kUserName:
        options.userName = value;
        break;
      case Option::kSecurity:
        options.security = static_cast<std::uint16_t>(std::clamp(NumberOr(value, 0), 0, 65535));
        break;
      case Option::kLocation:
        options.location = value;
        break;
      case Option::kLocal:
        options.local = true;
        break;
      case Option::kSilent:
        options.silent = true;
        break;
      case Option::kSocket:
        options.socketFd = NumberOr(value, -1);
        break;
      case Option::kUtf8:
        options.utf8 = true;
        break;
      case Option::kAddress:
      case Option::kIrq:
      case Option::kNoFossil:
      case Option::kNoFifo:
      case Option::kHelp:
        break;  // serial hardware settings: a serial line reaches us as standard I/O
    }
  }
  return OptionsResult::kOk;
}

std::string KitOptionSummary() {
  struct Line {
    const char* option;
    const char* description;
  };
  static constexpr Line kLines[] = {
      {"/C [path]", "Config filename"},
      {"/D [path]", "Drop filename or directory"},
      {"/N [node]", "BBS Node"},
      {"/G [N]", "Graphics: 0 none, 1 ANSI, 2 Avatar"},
      {"/B [bps]", "Baud rate"},
      {"/P [port]", "COM Port"},
      {"/ADDRESS [addr]", "COM Port address (ignored)"},
      {"/IRQ [irq]", "COM Port IRQ (ignored)"},
      {"/NOFOSSIL", "Disable FOSSIL (ignored)"},
      {"/NOFIFO", "Disable FIFO (ignored)"},
      {"/MAXTIME [time]", "Maximum time"},
      {"/SILENT", "Run in silent mode"},
      {"/BBSNAME [name]", "Name of the BBS"},
      {"/USERNAME [n]", "Name of user"},
      {"/TIMELEFT [n]", "User's time left"},
      {"/SECURITY [sec]", "User security level"},
      {"/LOCATION [n]", "User's location"},
      {"/LOCAL", "Local mode"},
      {"/SOCKET [fd]", "Caller's socket descriptor"},
      {"/UTF8", "Caller's terminal uses UTF-8"},
  };
  std::string text = "\r\nDoor kit options:\r\n\n";
  for (const Line& line : kLines) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "    %-16s- %s\r\n", line.option, line.description);
    text += buffer;
  }
  return text;
}
