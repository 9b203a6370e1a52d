#include "doorkit/drop_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_names.h"
#include "doorkit/kit_options.h"

namespace {

constexpr int kMaxMinutes = 24 * 60;

std::vector<std::string> SplitLines(std::string_view text) {
  std::size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos)
    text = text.substr(0, eof);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return lines;
}

std::string Clean(std::string text) {
  for (char& c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F)
      c = ' ';
  }
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

class Lines {
 public:
  explicit Lines(std::string_view text) : m_Lines(SplitLines(text)) {}

  std::size_t count() const { return m_Lines.size(); }
  // Line n (from 1), cleaned; empty when missing.
  std::string Text(std::size_t n) const { return n <= m_Lines.size() ? Clean(m_Lines[n - 1]) : ""; }
  std::optional<long long> Number(std::size_t n) const { return ParseLeadingNumber(Text(n)); }

 private:
  std::vector<std::string> m_Lines;
};

bool Require(const Lines& lines, std::size_t count, const char* kind, std::string& problem) {
  if (lines.count() >= count)
    return true;
  problem = std::string(kind) + " has " + std::to_string(lines.count()) + " lines, needs " +
            std::to_string(count);
  return false;
}

bool RequireNumber(const Lines& lines, std::size_t n, long long& value, std::string& problem) {
  auto number = lines.Number(n);
  if (!number) {
    problem = "line " + std::to_string(n) + " is not a number";
    return false;
  }
  value = *number;
  return true;
}

std::uint16_t Security(long long value) {
  return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 65535));
}

int Minutes(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 1, kMaxMinutes));
}

// "COM2:" or "COM2" gives 1; anything else 0.
int ComPort(const std::string& text) {
  if (text.size() < 4 || !EqualsIgnoringAsciiCase(text.substr(0, 3), "COM"))
    return 0;
  auto number = ParseLeadingNumber(text.substr(3));
  return number && *number >= 1 ? static_cast<int>(std::min<long long>(*number, 255)) - 1 : 0;
}

std::uint32_t Bps(const std::optional<long long>& value) {
  return value ? static_cast<std::uint32_t>(std::clamp<long long>(*value, 0, 1LL << 31)) : 0;
}

bool ParseDoor32(const Lines& lines, DropFileInfo& info, std::string& problem) {
  if (!Require(lines, 10, "DOOR32.SYS", problem))
    return false;
  long long security, minutes, emulation;
  if (!RequireNumber(lines, 8, security, problem) || !RequireNumber(lines, 9, minutes, problem) ||
      !RequireNumber(lines, 10, emulation, problem))
    return false;
  // Out of range reads as no known comm type: a huge number must not wrap round to a socket.
  const long long commType = lines.Number(1).value_or(-1);
  info.commType = commType >= 0 && commType <= 2 ? static_cast<int>(commType) : -1;
  info.handle = static_cast<int>(std::clamp<long long>(lines.Number(2).value_or(-1), -1, 1 << 30));
  info.bps = Bps(lines.Number(3));
  info.userName = lines.Text(6);
  info.userAlias = lines.Text(7);
  info.security = Security(security);
  info.timeLeftMinutes = Minutes(minutes);
  info.ansi = emulation >= 1 && emulation <= 4;
  info.avatar = emulation == 2;
  if (auto node = lines.Number(11); node && *node >= 1)
    info.node = static_cast<unsigned>(std::min<long long>(*node, 65535));
  return true;
}

bool ParseDoorSys(const Lines& lines, DropFileInfo& info, std::string& problem) {
  if (!Require(lines, 20, "DOOR.SYS", problem))
    return false;
  long long security;
  if (!RequireNumber(lines, 15, security, problem))
    return false;
  info.port = ComPort(lines.Text(1));
  info.bps = Bps(lines.Number(2));
  if (auto node = lines.Number(4); node && *node >= 1)
    info.node = static_cast<unsigned>(std::min<long long>(*node, 65535));
  info.userName = lines.Text(10);
  info.location = lines.Text(11);
  info.security = Security(security);
  if (auto seconds = lines.Number(18); seconds && *seconds > 0)
    info.timeLeftMinutes = Minutes(*seconds / 60);
  else if (auto minutes = lines.Number(19))
    info.timeLeftMinutes = Minutes(*minutes);
  else {
    problem = "lines 18 and 19 hold no time left";
    return false;
  }
  std::string graphics = lines.Text(20);
  info.ansi = EqualsIgnoringAsciiCase(graphics, "GR") || EqualsIgnoringAsciiCase(graphics, "RIP");
  info.userAlias = lines.Text(36);
  return true;
}

bool ParseDorInfo(const Lines& lines, DropFileInfo& info, std::string& problem) {
  if (!Require(lines, 12, "DORINFO.DEF", problem))
    return false;
  long long security, minutes;
  if (!RequireNumber(lines, 11, security, problem) || !RequireNumber(lines, 12, minutes, problem))
    return false;
  info.bbsName = lines.Text(1);
  info.port = ComPort(lines.Text(4));
  info.bps = Bps(lines.Number(5));
  std::string first = lines.Text(7);
  std::string last = lines.Text(8);
  // Either part may be missing; a blank joins only two parts.
  info.userName = first.empty() || last.empty() ? first + last : first + " " + last;
  info.location = lines.Text(9);
  long long graphics = lines.Number(10).value_or(0);
  info.ansi = graphics == 1 || graphics == 2;
  info.security = Security(security);
  info.timeLeftMinutes = Minutes(minutes);
  return true;
}

bool ParseChainTxt(const Lines& lines, DropFileInfo& info, std::string& problem) {
  if (!Require(lines, 16, "CHAIN.TXT", problem))
    return false;
  long long security, seconds;
  if (!RequireNumber(lines, 11, security, problem) || !RequireNumber(lines, 16, seconds, problem))
    return false;
  info.userAlias = lines.Text(2);
  info.userName = lines.Text(3);
  info.security = Security(security);
  info.ansi = lines.Number(14).value_or(0) == 1;
  info.timeLeftMinutes = Minutes(seconds / 60);
  info.bps = Bps(lines.Number(20));  // "KB" (local) has no digits and gives 0
  info.port = static_cast<int>(std::clamp<long long>(lines.Number(21).value_or(1), 1, 255)) - 1;
  info.bbsName = lines.Text(22);
  if (auto node = lines.Number(32); node && *node >= 1)
    info.node = static_cast<unsigned>(std::min<long long>(*node, 65535));
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool ParseDropFile(DropFileKind kind, std::string_view text, DropFileInfo& info,
                   std::string& problem) {
  Lines lines(text);
  bool ok = false;
  switch (kind) {
    case DropFileKind::kDoor32:
      ok = ParseDoor32(lines, info, problem);
      break;
    case DropFileKind::kDoorSys:
      ok = ParseDoorSys(lines, info, problem);
      break;
    case DropFileKind::kDorInfo:
      ok = ParseDorInfo(lines, info, problem);
      break;
    case DropFileKind::kChainTxt:
      ok = ParseChainTxt(lines, info, problem);
      break;
  }
  if (!ok)
    return false;
  if (info.userName.empty() && info.userAlias.empty()) {
    problem = "no user name";
    return false;
  }
  if (info.userName.empty())
    info.userName = info.userAlias;
  if (info.userAlias.empty())
    info.userAlias = info.userName;
  return true;
}

std::optional<DropFileKind> DropFileKindFromName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (EqualsIgnoringAsciiCase(name, "DOOR32.SYS"))
    return DropFileKind::kDoor32;
  if (EqualsIgnoringAsciiCase(name, "DOOR.SYS"))
    return DropFileKind::kDoorSys;
  if (EqualsIgnoringAsciiCase(name, "CHAIN.TXT"))
    return DropFileKind::kChainTxt;
  if (name.size() >= 12 && EqualsIgnoringAsciiCase(name.substr(0, 7), "DORINFO") &&
      EqualsIgnoringAsciiCase(name.substr(name.size() - 4), ".DEF"))
    return DropFileKind::kDorInfo;
  return std::nullopt;
}

DropFileKind GuessDropFileKind(std::string_view text) {
  Lines lines(text);
  std::string first = lines.Text(1);
  if (first.size() >= 3 && EqualsIgnoringAsciiCase(first.substr(0, 3), "COM"))
    return DropFileKind::kDoorSys;
  return DropFileKind::kDoor32;
}

bool FindDropFile(const std::string& option, unsigned node, std::string& path, DropFileKind& kind) {
  std::string directory = ".";
  if (!option.empty()) {
    if (!IsDirectory(option)) {
      path = ResolveFileName(option);
      auto named = DropFileKindFromName(path);
      kind = named.value_or(DropFileKind::kDoor32);
      return Exists(path);
    }
    directory = option;
  }
  if (directory.back() != '/')
    directory += '/';
  const std::string candidates[] = {"DOOR32.SYS", "DOOR.SYS",
                                    "DORINFO" + std::to_string(node) + ".DEF", "CHAIN.TXT"};
  const DropFileKind kinds[] = {DropFileKind::kDoor32, DropFileKind::kDoorSys,
                                DropFileKind::kDorInfo, DropFileKind::kChainTxt};
  for (int i = 0; i < 4; ++i) {
    std::string candidate = ResolveFileName(directory + candidates[i]);
    if (Exists(candidate)) {
      path = candidate;
      kind = kinds[i];
      return true;
    }
  }
  // Say where the search ran, as a full path: a door started in the wrong directory is the
  // usual cause.
  std::error_code error;
  std::string searched = std::filesystem::absolute(directory, error).lexically_normal().string();
  if (error || searched.empty())
    searched = directory;
  if (searched.back() != '/')
    searched += '/';
  path = searched + candidates[0] + ", " + candidates[1] + ", " + candidates[2] + " or " +
         candidates[3];
  return false;
}
