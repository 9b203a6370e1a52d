#include "datastore/data_store_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include <mutex>

#include "base/file_names.h"

namespace {

struct HeldLock {
  int fd = -1;
  int depth = 0;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, HeldLock>& Registry();

// A forked child shares the parent's lock descriptors, and with them the parent's lock: it
// closes its copies (without unlocking, which would unlock the parent) and starts empty.
void ForgetInheritedLocks() {
  for (auto& [key, held] : Registry()) {
    if (held.fd >= 0)
      ::close(held.fd);
  }
  Registry().clear();
}

std::map<std::string, HeldLock>& Registry() {
  static std::map<std::string, HeldLock> registry;
  static bool hooked = [] {
    ::pthread_atfork(nullptr, nullptr, ForgetInheritedLocks);
    return true;
  }();
  (void)hooked;
  return registry;
}

std::string DirectoryOf(const std::string& fileName) {
  std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return fileName.substr(0, slash);
}

// One key per directory however it is named ("." or its full path).
std::string KeyOf(const std::string& directory) {
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0)
    return "path:" + directory;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

int OpenLockFile(const std::string& directory) {
  std::string name = ResolveFileName(directory + "/" + kLockFileName);
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

DataStoreLock::DataStoreLock(const std::string& dataFileName) {
  std::string directory = DirectoryOf(dataFileName);
  m_Key = KeyOf(directory);
  std::lock_guard<std::mutex> guard(RegistryMutex());
  HeldLock& held = Registry()[m_Key];
  if (held.depth > 0) {
    ++held.depth;
    m_Held = true;
    return;
  }
  int fd = OpenLockFile(directory);
  if (fd < 0)
    return;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return;
  }
  held.fd = fd;
  held.depth = 1;
  m_Held = true;
}

DataStoreLock::~DataStoreLock() {
  if (!m_Held)
    return;
  std::lock_guard<std::mutex> guard(RegistryMutex());
  HeldLock& held = Registry()[m_Key];
  if (--held.depth == 0) {
    ::flock(held.fd, LOCK_UN);
    ::close(held.fd);
    held = HeldLock{};
  }
}

int DataStoreLock::Depth(const std::string& dataFileName) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto it = Registry().find(KeyOf(DirectoryOf(dataFileName)));
  if (it == Registry().end())
    return 0;
  return it->second.depth;
}
