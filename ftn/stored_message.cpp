#include "ftn/stored_message.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "base/file_names.h"
#include "ftn/file_io.h"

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

StoredMessageResult WriteStoredMessage(const std::string& path, const NetmailHeader& header,
                                       const std::string& text) {
  // Exclusive creation: a number another node or the tosser has just taken is never
  // overwritten. The lock keeps this program's readers out until the file is complete.
  ftn_io::Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.Get() < 0)
    return errno == EEXIST ? StoredMessageResult::NumberTaken : StoredMessageResult::CannotOpen;
  ftn_io::Flock(file.Get(), LOCK_EX);

  std::uint8_t head[NetmailHeader::kSize];
  header.Encode(head);
  bool written = ftn_io::WriteAll(file.Get(), head, sizeof head) &&
                 ftn_io::WriteAll(file.Get(), text.c_str(), text.size() + 1);
  written = file.Close() && written;
  if (!written) {
    ::unlink(path.c_str());
    return StoredMessageResult::WriteError;
  }
  return StoredMessageResult::Success;
}

StoredMessageResult ReadStoredMessage(const std::string& path, std::int64_t maxFileSize,
                                      NetmailHeader& header, std::string* text,
                                      const std::function<bool(const NetmailHeader&)>& textWanted) {
  // Non-blocking open: a FIFO under a message name must not stall the program.
  ftn_io::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !ftn_io::Flock(file.Get(), LOCK_SH | LOCK_NB)) {
    return StoredMessageResult::CannotOpen;
  }
  if (st.st_size < NetmailHeader::kSize)
    return StoredMessageResult::ReadError;

  std::uint8_t head[NetmailHeader::kSize];
  if (!ftn_io::ReadAll(file.Get(), head, sizeof head))
    return StoredMessageResult::ReadError;
  header = NetmailHeader::Decode(head);
  if (text)
    text->clear();
  if (!text || (textWanted && !textWanted(header)))
    return StoredMessageResult::Success;
  if (st.st_size > maxFileSize)
    return StoredMessageResult::ReadError;

  text->assign(static_cast<std::size_t>(st.st_size) - NetmailHeader::kSize, '\0');
  if (!ftn_io::ReadAll(file.Get(), text->data(), text->size()))
    return StoredMessageResult::ReadError;
  return StoredMessageResult::Success;
}
