#pragma once
// The descriptor-level reading and writing the message bases share: whole reads and writes that
// go on after a signal, a descriptor closed on every path out, flock and fcntl range locks.

#include <sys/types.h>
#include <cstddef>

namespace ftn_io {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_Fd(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_Fd; }
  void Reset(int fd);
  // Closes now; false when close reports an error (a write that did not reach the file).
  bool Close();

 private:
  int m_Fd;
};

bool WriteAll(int fd, const void* bytes, std::size_t count);
bool ReadAll(int fd, void* bytes, std::size_t count);
// pwrite and pread of all count bytes at offset.
bool WriteAllAt(int fd, const void* bytes, std::size_t count, off_t offset);
bool ReadAllAt(int fd, void* bytes, std::size_t count, off_t offset);

// flock(2) with operation, again after a signal.
bool Flock(int fd, int operation);

}  // namespace ftn_io
