#include "ftn/stored_message_area.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/file_names.h"
#include "ftn/echo_text.h"
#include "ftn/fido_address.h"
#include "ftn/file_io.h"
#include "ftn/netmail_header.h"
#include "ftn/stored_message.h"

namespace {

// Numbers tried past NextMessageNumber while other writers keep taking them.
constexpr int kNumberAttempts = 1000;
// How long a message file may be in the writing.
constexpr std::time_t kYoungSeconds = 30;

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The origin address a MSGID kludge names ("MSGID: 21:1/100 1a2b3c4d"), for the header.
bool MsgidAddress(const std::vector<std::string>& kludges, FidoAddress& address) {
  for (const std::string& kludge : kludges) {
    if (kludge.rfind("MSGID: ", 0) == 0) {
      address = ParseFidoAddress(std::string_view(kludge).substr(7));
      return address.zone != 0 || address.net != 0 || address.node != 0;
    }
  }
  return false;
}

std::tm WrittenOrNow(const std::tm& written) {
  if (written.tm_mday != 0)
    return written;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Puts the whole file under a free number: link fails rather than replace a file; where the
// file system has no links, a rename that never replaces.
int LinkUnderNumber(const std::string& temporary, const std::string& path) {
  if (::link(temporary.c_str(), path.c_str()) == 0)
    return 0;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
    return errno;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  return errno;
}

// The number of a name "N.msg" (extension in any case) when it is above after; names with
// leading zeros are no message numbers, and 1.msg is the tosser's high-water mark. Looked at
// without copying, since a large area lists many names at or below after.
bool MessageNumberAbove(const char* name, std::uint32_t after, std::uint32_t& number) {
  if (name[0] < '1' || name[0] > '9')
    return false;
  std::uint64_t value = 0;
  const char* at = name;
  while (*at >= '0' && *at <= '9' && value <= 0xFFFFFFFF)
    value = value * 10 + static_cast<std::uint64_t>(*at++ - '0');
  if (value <= after || value < kFirstMessageNumber || value > 0xFFFFFFFF ||
      ::strcasecmp(at, ".msg") != 0) {
    return false;
  }
  number = static_cast<std::uint32_t>(value);
  return true;
}

// Written to within the last kYoungSeconds.
bool IsYoung(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && std::time(nullptr) - st.st_mtime < kYoungSeconds;
}

}  // namespace

void StoredMessageArea::AddError(const std::string& line) {
  if (!m_Error.empty())
    m_Error += "; ";
  m_Error += line;
}

bool StoredMessageArea::ReadAfter(std::uint32_t after, std::size_t limit,
                                  std::vector<EchoMessage>& messages) {
  m_Error.clear();
  messages.clear();
  const std::string folder = ResolveFileName(m_Folder);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    AddError("cannot read the echo area folder " + folder + ": " + std::strerror(errno));
    return false;
  }
  std::vector<std::pair<std::uint32_t, std::string>> found;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
      continue;
    std::uint32_t number;
    if (MessageNumberAbove(entry->d_name, after, number))
      found.emplace_back(number, entry->d_name);
  }
  ::closedir(dir);
  if (found.size() > limit) {
    std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(limit),
                     found.end());
    found.resize(limit);
  }
  std::sort(found.begin(), found.end());

  for (const auto& [number, name] : found) {
    const std::string path = InFolder(folder, name);
    NetmailHeader header;
    std::string text;
    const StoredMessageResult result = ReadStoredMessage(
        path, NetmailHeader::kSize + static_cast<std::int64_t>(kMaxEchoTextSize) + 1, header,
        &text);
    // A tosser writes N.msg in place: a young file without its closing zero is still being
    // written. Reading stops before it, so the reader's last-read number stays below it.
    struct stat written;
    const bool unfinished =
        (result == StoredMessageResult::Success && (text.empty() || text.back() != '\0')) ||
        (result == StoredMessageResult::ReadError && ::stat(path.c_str(), &written) == 0 &&
         written.st_size < NetmailHeader::kSize);
    if (unfinished && IsYoung(path)) {
      AddError(name + " is still being written; it is left for the next read");
      break;
    }
    EchoMessage message;
    message.number = number;
    if (result == StoredMessageResult::CannotOpen) {
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        continue;  // gone since the listing: a maintenance run removed it
      AddError(name + " cannot be read");
      message.damaged = true;
      messages.push_back(std::move(message));
      continue;
    }
    if (result != StoredMessageResult::Success) {
      struct stat st;
      const bool whole = ::stat(path.c_str(), &st) == 0 && st.st_size >= NetmailHeader::kSize;
      AddError(name + (whole ? " is larger than " + std::to_string(kMaxEchoTextSize) + " bytes"
                             : " is shorter than a message header"));
      message.damaged = true;
      if (!whole) {
        messages.push_back(std::move(message));
        continue;
      }
    }
    message.from = header.fromUserName;
    message.to = header.toUserName;
    message.subject = header.subject;
    ParseNetmailDateTime(header.dateTime, message.written);
    message.local = (header.attribute & NetmailHeader::kLocal) != 0;
    message.sent = (header.attribute & NetmailHeader::kSent) != 0;
    if (!message.damaged)
      SplitEchoText(text, message.kludges, message.body);
    messages.push_back(std::move(message));
  }
  return true;
}

bool StoredMessageArea::Post(const EchoMessage& message, std::uint32_t& number) {
  m_Error.clear();
  const std::string folder = ResolveFileName(m_Folder);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    AddError("the echo area folder " + folder + " is missing");
    return false;
  }

  NetmailHeader header;
  header.fromUserName = message.from;
  header.toUserName = message.to;
  header.subject = message.subject;
  header.dateTime = FormatNetmailDateTime(WrittenOrNow(message.written));
  header.attribute = NetmailHeader::kLocal;  // not Sent: the tosser exports it
  FidoAddress origin;
  if (MsgidAddress(message.kludges, origin)) {
    header.origZone = origin.zone;
    header.origNet = origin.net;
    header.origNode = origin.node;
    header.origPoint = origin.point;
  }
  const std::string text = JoinEchoText(message.kludges, message.body);

  // A hidden name that no *.msg scan takes for a message.
  static std::atomic<unsigned> serial{0};
  const std::string temporary = InFolder(
      folder, ".post-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp");
  const StoredMessageResult written = WriteStoredMessage(temporary, header, text);
  if (written != StoredMessageResult::Success) {
    AddError("cannot write a message into " + folder);
    return false;
  }

  std::uint32_t candidate = NextMessageNumber(folder.c_str());
  int error = 0;
  for (int attempt = 0; attempt < kNumberAttempts; ++attempt, ++candidate) {
    candidate = std::max(candidate, kFirstMessageNumber);
    error = LinkUnderNumber(temporary, InFolder(folder, MessageFileName(candidate)));
    if (error == 0) {
      ::unlink(temporary.c_str());
      number = candidate;
      return true;
    }
    if (error != EEXIST)
      break;
  }
  ::unlink(temporary.c_str());
  AddError("cannot give the message a number in " + folder + ": " +
           std::strerror(error == 0 ? EEXIST : error));
  return false;
}
