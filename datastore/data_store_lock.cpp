#include "datastore/data_store_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "base/file_names.h"
#include "datastore/data_store_step.h"

namespace {

struct HeldLock {
  int fd = -1;
  int depth = 0;
  std::string directory;  // where the lock file is
};

struct Registry {
  std::map<std::string, HeldLock> locks;  // by the lock directory's device and inode
  // The names under which a held lock was taken, so that taking it again under the same name
  // needs no system call. Forgotten when the lock is released.
  std::map<std::string, std::string> keyOfName;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

Registry& TheRegistry();

// A forked child shares the parent's lock descriptors, and with them the parent's lock: it
// closes its copies (without unlocking, which would unlock the parent) and starts empty.
void ForgetInheritedLocks() {
  for (auto& [key, held] : TheRegistry().locks) {
    if (held.fd >= 0)
      ::close(held.fd);
  }
  TheRegistry().locks.clear();
  TheRegistry().keyOfName.clear();
}

Registry& TheRegistry() {
  static Registry registry;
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

// The directory of the file a symbolic link finally names; empty when name is no link or
// names nothing.
std::string LinkTargetDirectory(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return std::string();
  char real[PATH_MAX];
  if (!::realpath(name.c_str(), real))
    return std::string();
  return DirectoryOf(real);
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

std::string DataStoreLock::LockDirectoryOf(const std::string& dataFileName) {
  const std::string directory = DirectoryOf(dataFileName);
  for (const char* shared : {"QuilData.Dbf", "QuilUser.Dbf"}) {
    std::string target = LinkTargetDirectory(ResolveFileName(directory + "/" + shared));
    if (!target.empty())
      return target;
  }
  return directory;
}

DataStoreLock::DataStoreLock(const std::string& dataFileName) {
  const std::string name = DirectoryOf(dataFileName);
  {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Registry& registry = TheRegistry();
    if (auto known = registry.keyOfName.find(name); known != registry.keyOfName.end()) {
      HeldLock& held = registry.locks[known->second];
      ++held.depth;
      m_Key = known->second;
      m_Directory = held.directory;
      m_Held = true;
      return;
    }
  }
  const std::string directory = LockDirectoryOf(dataFileName);
  const std::string key = KeyOf(directory);
  std::unique_lock<std::mutex> guard(RegistryMutex());
  Registry& registry = TheRegistry();
  HeldLock& held = registry.locks[key];
  m_Key = key;
  m_Directory = directory;
  if (held.depth > 0) {
    ++held.depth;
    registry.keyOfName[name] = key;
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
  held.directory = directory;
  registry.keyOfName[name] = key;
  m_Held = true;
  guard.unlock();
  // The first to take the lock after a program died in the middle of a step finishes it.
  FinishInterruptedStep(directory, fd);
}

DataStoreLock::~DataStoreLock() {
  if (!m_Held)
    return;
  std::lock_guard<std::mutex> guard(RegistryMutex());
  Registry& registry = TheRegistry();
  HeldLock& held = registry.locks[m_Key];
  if (--held.depth == 0) {
    ::flock(held.fd, LOCK_UN);
    ::close(held.fd);
    registry.locks.erase(m_Key);
    for (auto it = registry.keyOfName.begin(); it != registry.keyOfName.end();) {
      if (it->second == m_Key)
        it = registry.keyOfName.erase(it);
      else
        ++it;
    }
  }
}

int DataStoreLock::Descriptor() const {
  if (!m_Held)
    return -1;
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto it = TheRegistry().locks.find(m_Key);
  return it == TheRegistry().locks.end() ? -1 : it->second.fd;
}

int DataStoreLock::Depth(const std::string& dataFileName) {
  const std::string key = KeyOf(LockDirectoryOf(dataFileName));
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto it = TheRegistry().locks.find(key);
  if (it == TheRegistry().locks.end())
    return 0;
  return it->second.depth;
}
