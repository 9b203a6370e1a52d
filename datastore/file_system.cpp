#include "datastore/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

class SystemFileSystem final : public FileSystem {
 public:
  int Open(const std::string& name, int flags, mode_t mode) override {
    return ::open(name.c_str(), flags, mode);
  }
  bool Close(int fd) override { return ::close(fd) == 0; }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    return ::pread(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    return ::pwrite(fd, data, size, offset);
  }
  bool Truncate(int fd, off_t size) override { return ::ftruncate(fd, size) == 0; }
  bool Sync(int fd) override { return ::fsync(fd) == 0; }
  bool DataSync(int fd) override { return ::fdatasync(fd) == 0; }
  bool Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
  bool Link(const std::string& existing, const std::string& name) override {
    return ::link(existing.c_str(), name.c_str()) == 0;
  }
  bool Unlink(const std::string& name) override { return ::unlink(name.c_str()) == 0; }
  bool SyncDirectory(const std::string& directory) override {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
  }
};

FileSystem* g_Installed = nullptr;

}  // namespace

FileSystem& RealFileSystem() {
  static SystemFileSystem real;
  return real;
}

FileSystem& StepFileSystem() {
  return g_Installed ? *g_Installed : RealFileSystem();
}

void InstallStepFileSystem(FileSystem* fileSystem) {
  g_Installed = fileSystem;
}
