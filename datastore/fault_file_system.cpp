#include "datastore/fault_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

namespace {

std::string FolderKey(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
  return error ? folder : path.string();
}

std::string KeyOf(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::string NameOfDescriptor(int fd) {
  char name[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), name, sizeof name - 1);
  return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : "fd " + link;
}

bool ReadWhole(int fd, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    bytes->append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

// The regular files of folder: name: key, and the data of each.
std::map<std::string, std::string> RegularFiles(const std::string& folder,
                                                std::map<std::string, std::string>* data) {
  std::map<std::string, std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    names[entry->d_name] = KeyOf(st);
    if (data) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      std::string bytes;
      if (fd >= 0 && ReadWhole(fd, &bytes))
        (*data)[KeyOf(st)] = bytes;
      if (fd >= 0)
        ::close(fd);
    }
  }
  ::closedir(dir);
  return names;
}

}  // namespace

const char* FaultFileSystem::NameOf(Call kind) {
  switch (kind) {
    case Call::kOpen:
      return "open";
    case Call::kClose:
      return "close";
    case Call::kReadAt:
      return "read";
    case Call::kWriteAt:
      return "write";
    case Call::kTruncate:
      return "truncate";
    case Call::kSync:
      return "sync";
    case Call::kDataSync:
      return "datasync";
    case Call::kRename:
      return "rename";
    case Call::kLink:
      return "link";
    case Call::kUnlink:
      return "unlink";
    case Call::kSyncDirectory:
      return "syncdir";
  }
  return "?";
}

FaultFileSystem::FaultFileSystem() {
  InstallStepFileSystem(this);
}

FaultFileSystem::~FaultFileSystem() {
  InstallStepFileSystem(nullptr);
}

void FaultFileSystem::FailCall(Call kind, int n, int error) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_Failures[kind] = {m_Counts[kind] + n, error};
}

void FaultFileSystem::CrashAtCall(int n, bool powerCut) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_CrashAt = m_Calls + n;
  m_PowerCut = powerCut;
}

std::vector<std::string> FaultFileSystem::Calls() const {
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_Log;
}

int FaultFileSystem::CountOf(Call kind) const {
  std::lock_guard<std::mutex> guard(m_Mutex);
  auto it = m_Counts.find(kind);
  return it == m_Counts.end() ? 0 : it->second;
}

bool FaultFileSystem::Begin(Call kind, const std::string& names) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  if (++m_Calls == m_CrashAt) {
    if (m_PowerCut)
      CutPowerLocked();
    ::_exit(kCrashStatus);
  }
  const int count = ++m_Counts[kind];
  std::string line = std::string(NameOf(kind)) + " " + names;
  auto failure = m_Failures.find(kind);
  const bool fail = failure != m_Failures.end() && failure->second.first == count;
  if (fail)
    line += " failed";
  m_Log.push_back(line);
  if (fail)
    errno = failure->second.second;
  return !fail;
}

void FaultFileSystem::Watch(const std::string& folder) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  const std::string key = FolderKey(folder);
  m_SyncedNames[key] = RegularFiles(key, &m_SyncedData);
}

void FaultFileSystem::KeepSyncedData(int fd) {
  struct stat st;
  std::string bytes;
  // Read through a descriptor of our own: the caller's may be open for writing only.
  const int reader = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  const bool read = reader >= 0 && ::fstat(reader, &st) == 0 && ReadWhole(reader, &bytes);
  if (reader >= 0)
    ::close(reader);
  if (!read)
    return;
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_SyncedData[KeyOf(st)] = bytes;
}

void FaultFileSystem::CutPower() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  CutPowerLocked();
}

void FaultFileSystem::CutPowerLocked() {
  for (const auto& [folder, synced] : m_SyncedNames) {
    for (const auto& [name, key] : RegularFiles(folder, nullptr))
      ::unlink((folder + "/" + name).c_str());
    for (const auto& [name, key] : synced) {
      const int fd =
          ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0)
        continue;
      const std::string& bytes = m_SyncedData[key];
      if (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        (void)written;  // a short file shows in the test that reads it
      }
      ::close(fd);
    }
  }
}

int FaultFileSystem::Open(const std::string& name, int flags, mode_t mode) {
  if (!Begin(Call::kOpen, name))
    return -1;
  return RealFileSystem().Open(name, flags, mode);
}

bool FaultFileSystem::Close(int fd) {
  if (!Begin(Call::kClose, NameOfDescriptor(fd))) {
    ::close(fd);  // a failed close still gives the descriptor up
    return false;
  }
  return RealFileSystem().Close(fd);
}

ssize_t FaultFileSystem::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  if (!Begin(Call::kReadAt, NameOfDescriptor(fd)))
    return -1;
  return RealFileSystem().ReadAt(fd, data, size, offset);
}

ssize_t FaultFileSystem::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  if (!Begin(Call::kWriteAt, NameOfDescriptor(fd)))
    return -1;
  return RealFileSystem().WriteAt(fd, data, size, offset);
}

bool FaultFileSystem::Truncate(int fd, off_t size) {
  if (!Begin(Call::kTruncate, NameOfDescriptor(fd)))
    return false;
  return RealFileSystem().Truncate(fd, size);
}

bool FaultFileSystem::Sync(int fd) {
  if (!Begin(Call::kSync, NameOfDescriptor(fd)) || !RealFileSystem().Sync(fd))
    return false;
  KeepSyncedData(fd);
  return true;
}

bool FaultFileSystem::DataSync(int fd) {
  if (!Begin(Call::kDataSync, NameOfDescriptor(fd)) || !RealFileSystem().DataSync(fd))
    return false;
  KeepSyncedData(fd);
  return true;
}

bool FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  return Begin(Call::kRename, from + " " + to) && RealFileSystem().Rename(from, to);
}

bool FaultFileSystem::Link(const std::string& existing, const std::string& name) {
  return Begin(Call::kLink, existing + " " + name) && RealFileSystem().Link(existing, name);
}

bool FaultFileSystem::Unlink(const std::string& name) {
  return Begin(Call::kUnlink, name) && RealFileSystem().Unlink(name);
}

bool FaultFileSystem::SyncDirectory(const std::string& directory) {
  if (!Begin(Call::kSyncDirectory, directory) || !RealFileSystem().SyncDirectory(directory))
    return false;
  std::lock_guard<std::mutex> guard(m_Mutex);
  const std::string key = FolderKey(directory);
  auto watched = m_SyncedNames.find(key);
  if (watched == m_SyncedNames.end())
    return true;
  watched->second = RegularFiles(key, nullptr);
  for (const auto& [name, file] : watched->second)
    m_SyncedData.try_emplace(file);  // named now, its data never synced: empty
  return true;
}
