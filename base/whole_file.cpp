#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

WholeFileRead Unreadable(std::string& text, std::string* why, const std::string& reason) {
  text.clear();
  if (why)
    *why = reason;
  return WholeFileRead::kUnreadable;
}

std::string Failed(const char* what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode))
    return "is a folder";
  if (S_ISFIFO(mode))
    return "is a FIFO";
  if (S_ISSOCK(mode))
    return "is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "is a device";
  return "is not a regular file";
}

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path, std::string& text, std::string* why) {
  text.clear();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return WholeFileRead::kMissing;
    return Unreadable(text, why, Failed("could not be opened", errno));
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return Unreadable(text, why, Failed("could not be examined", error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Unreadable(text, why, NotRegular(info.st_mode));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0)
      break;
    if (errno == EINTR)
      continue;
    const int error = errno;
    ::close(fd);
    return Unreadable(text, why, Failed("could not be read", error));
  }
  ::close(fd);
  return WholeFileRead::kRead;
}
