#include "door/interbbs/message_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/file_names.h"
#include "door/interbbs/interbbs_assert.h"
#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/message_text.h"

namespace {

// Closes the descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_Fd(fd) {}
  ~Descriptor() {
    if (m_Fd >= 0)
      ::close(m_Fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_Fd; }
  bool Close() {
    int fd = m_Fd;
    m_Fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_Fd;
};

bool WriteAll(int fd, const void* bytes, std::size_t count) {
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    ssize_t written = ::write(fd, at, count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    at += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, void* bytes, std::size_t count) {
  auto* at = static_cast<std::uint8_t*>(bytes);
  while (count > 0) {
    ssize_t got = ::read(fd, at, count);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    at += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool LockFile(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

std::string JoinPath(const char* lpszPath, const char* lpszFilename) {
  INTERBBS_ASSERT(lpszPath != nullptr, "lpszPath != NULL");
  INTERBBS_ASSERT(lpszFilename != nullptr, "lpszFilename != NULL");
  std::string path = lpszPath;
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path + lpszFilename;
}

std::string MessageFileName(std::uint32_t number) {
  return std::to_string(number) + ".msg";
}

bool ParseMessageFileName(std::string_view name, std::uint32_t& number) {
  static constexpr std::string_view kExtension = ".msg";
  if (name.size() < kExtension.size() ||
      !EqualsIgnoringAsciiCase(std::string(name.substr(name.size() - kExtension.size())),
                               std::string(kExtension))) {
    return false;
  }
  std::uint64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9')
      break;
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFF);
  }
  number = static_cast<std::uint32_t>(value);
  return true;
}

std::uint32_t NextMessageNumber(const char* directory) {
  std::uint32_t highest = 0;
  if (DIR* dir = ::opendir(ResolveFileName(directory).c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::uint32_t number;
      if (entry->d_type != DT_DIR && ParseMessageFileName(entry->d_name, number) &&
          number > highest) {
        highest = number;
      }
    }
    ::closedir(dir);
  }
  if (highest == 0xFFFFFFFF)
    return kFirstMessageNumber;
  return std::max(highest + 1, kFirstMessageNumber);
}

bool WriteMessageFile(InterBbsInfo& info, const char* directory, std::uint32_t number,
                      const NetmailHeader& header, const std::string& text, bool* numberTaken) {
  if (numberTaken)
    *numberTaken = false;
  std::string path = JoinPath(ResolveFileName(directory).c_str(), MessageFileName(number).c_str());
  // Exclusive creation: a number another node or the tosser has just taken is never
  // overwritten. The lock keeps this program's readers out until the file is complete.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.Get() < 0) {
    if (numberTaken)
      *numberTaken = errno == EEXIST;
    info.SetLastResult(InterBbsResult::CannotOpenMessage);
    return false;
  }
  LockFile(file.Get(), LOCK_EX);

  std::uint8_t head[NetmailHeader::kSize];
  header.Encode(head);
  bool written = WriteAll(file.Get(), head, sizeof head) &&
                 WriteAll(file.Get(), text.c_str(), text.size() + 1);
  written = file.Close() && written;
  if (!written) {
    ::unlink(path.c_str());
    info.SetLastResult(InterBbsResult::MessageWriteError);
    return false;
  }
  info.SetLastResult(InterBbsResult::Success);
  return true;
}

InterBbsResult ReadMessageAt(const std::string& path, NetmailHeader& header, std::string* text,
                             const std::function<bool(const NetmailHeader&)>& textWanted) {
  // Non-blocking open: a FIFO under a message name must not stall the door.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !LockFile(file.Get(), LOCK_SH | LOCK_NB)) {
    return InterBbsResult::CannotOpenMessage;
  }
  if (st.st_size < NetmailHeader::kSize)
    return InterBbsResult::MessageReadError;

  std::uint8_t head[NetmailHeader::kSize];
  if (!ReadAll(file.Get(), head, sizeof head))
    return InterBbsResult::MessageReadError;
  header = NetmailHeader::Decode(head);
  if (text)
    text->clear();
  if (!text || (textWanted && !textWanted(header)))
    return InterBbsResult::Success;
  if (st.st_size > kMaxMessageFileSize)
    return InterBbsResult::MessageReadError;

  text->assign(static_cast<std::size_t>(st.st_size) - NetmailHeader::kSize, '\0');
  if (!ReadAll(file.Get(), text->data(), text->size()))
    return InterBbsResult::MessageReadError;
  ApplyControlLines(*text, header);
  return InterBbsResult::Success;
}

bool ReadMessageFile(InterBbsInfo& info, const char* directory, std::uint32_t number,
                     NetmailHeader& header, std::string& text) {
  std::string path = ResolveFileName(
      JoinPath(ResolveFileName(directory).c_str(), MessageFileName(number).c_str()));
  InterBbsResult result = ReadMessageAt(path, header, &text);
  info.SetLastResult(result);
  return result == InterBbsResult::Success;
}
