#include "ftn/file_io.h"

#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>

namespace ftn_io {

Descriptor::~Descriptor() {
  if (m_Fd >= 0)
    ::close(m_Fd);
}

void Descriptor::Reset(int fd) {
  if (m_Fd >= 0)
    ::close(m_Fd);
  m_Fd = fd;
}

bool Descriptor::Close() {
  int fd = m_Fd;
  m_Fd = -1;
  return fd < 0 || ::close(fd) == 0;
}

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

bool WriteAllAt(int fd, const void* bytes, std::size_t count, off_t offset) {
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    ssize_t written = ::pwrite(fd, at, count, offset);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    at += written;
    offset += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAllAt(int fd, void* bytes, std::size_t count, off_t offset) {
  auto* at = static_cast<std::uint8_t*>(bytes);
  while (count > 0) {
    ssize_t got = ::pread(fd, at, count, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    at += got;
    offset += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool Flock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace ftn_io
