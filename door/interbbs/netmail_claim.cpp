#include "door/interbbs/netmail_claim.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "door/interbbs/message_file.h"

namespace {

constexpr std::string_view kClaimMark = ".claim.";
constexpr std::string_view kSendingPrefix = "sending.";
constexpr std::string_view kSendingSuffix = ".new";
constexpr std::string_view kAsideSuffix = ".bad";

bool ParseNumber(std::string_view digits, std::uint64_t& value) {
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != digits.npos)
    return false;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return true;
}

bool ParsePid(std::string_view digits, pid_t& pid) {
  std::uint64_t value = 0;
  if (!ParseNumber(digits, value) || value == 0 || value > 0x7fffffff)
    return false;
  pid = static_cast<pid_t>(value);
  return true;
}

// Gone for good: no process of that id (one of another user still counts as there).
bool ProcessGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool IsSetAside(std::string_view name) {
  if (name.size() <= kAsideSuffix.size() ||
      name.substr(name.size() - kAsideSuffix.size()) != kAsideSuffix)
    return false;
  name.remove_suffix(kAsideSuffix.size());
  const std::size_t underscore = name.find('_');
  std::uint64_t value = 0;
  return ParseNumber(name.substr(0, underscore), value) &&
         (underscore == name.npos || ParseNumber(name.substr(underscore + 1), value));
}

bool IsSendingFileOf(std::string_view name, pid_t& pid) {
  if (name.size() <= kSendingPrefix.size() + kSendingSuffix.size() ||
      name.substr(0, kSendingPrefix.size()) != kSendingPrefix ||
      name.substr(name.size() - kSendingSuffix.size()) != kSendingSuffix)
    return false;
  return ParsePid(name.substr(kSendingPrefix.size(),
                              name.size() - kSendingPrefix.size() - kSendingSuffix.size()),
                  pid);
}

}  // namespace

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // The file system cannot say it in one call: a second name, then the first removed.
  if (::link(from.c_str(), to.c_str()) != 0)
    return false;
  ::unlink(from.c_str());
  return true;
}

std::string ClaimFileName(std::uint32_t number, pid_t pid) {
  return std::to_string(number) + std::string(kClaimMark) + std::to_string(pid);
}

bool ParseClaimFileName(std::string_view name, std::uint32_t& number, pid_t& pid) {
  const std::size_t mark = name.find(kClaimMark);
  std::uint64_t value = 0;
  if (mark == name.npos || !ParseNumber(name.substr(0, mark), value) || value > 0xffffffffu)
    return false;
  if (!ParsePid(name.substr(mark + kClaimMark.size()), pid))
    return false;
  number = static_cast<std::uint32_t>(value);
  return true;
}

bool ClaimMessageFile(const std::string& directory, const std::string& name, std::uint32_t number,
                      std::string& claimPath) {
  // Never over a claim of ours of the same number (12.msg beside 12.MSG): that one waits.
  const std::string claim = JoinPath(directory.c_str(), ClaimFileName(number, ::getpid()).c_str());
  if (!RenameWithoutReplacing(JoinPath(directory.c_str(), name.c_str()), claim))
    return false;
  claimPath = claim;
  return true;
}

bool ReleaseMessageFile(const std::string& claimPath, const std::string& directory,
                        const std::string& name) {
  return RenameWithoutReplacing(claimPath, JoinPath(directory.c_str(), name.c_str()));
}

bool SetMessageFileAside(const std::string& claimPath, const std::string& directory,
                         std::uint32_t number, std::string& keptAs) {
  for (int k = 0; k < 1000; ++k) {
    std::string name = std::to_string(number);
    if (k > 0)
      name += "_" + std::to_string(k);
    name += kAsideSuffix;
    if (RenameWithoutReplacing(claimPath, JoinPath(directory.c_str(), name.c_str()))) {
      keptAs = name;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

ClaimsInDirectory TakeOverClaims(const std::string& directory) {
  ClaimsInDirectory found;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir)
    return found;
  const pid_t self = ::getpid();
  std::vector<std::string> leftBySenders;
  std::vector<std::pair<std::uint32_t, std::string>> claims;
  while (dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    std::uint32_t number = 0;
    pid_t pid = 0;
    if (ParseClaimFileName(name, number, pid)) {
      if (pid == self || ProcessGone(pid))
        claims.emplace_back(number, name);
    } else if (IsSetAside(name)) {
      ++found.setAside;
    } else if (IsSendingFileOf(name, pid) && pid != self && ProcessGone(pid)) {
      leftBySenders.push_back(name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : leftBySenders)
    ::unlink(JoinPath(directory.c_str(), name.c_str()).c_str());
  std::sort(claims.begin(), claims.end());
  for (const auto& [number, name] : claims) {
    const std::string mine = ClaimFileName(number, self);
    // Another collector may take the same claim over at the same time: one rename wins. A claim
    // of ours of the same number (two dead claims of one message number) waits for a later run.
    if (name != mine && !RenameWithoutReplacing(JoinPath(directory.c_str(), name.c_str()),
                                                JoinPath(directory.c_str(), mine.c_str())))
      continue;
    found.mine.push_back({number, mine});
  }
  return found;
}

std::string SendingFileName(pid_t pid) {
  return std::string(kSendingPrefix) + std::to_string(pid) + std::string(kSendingSuffix);
}
