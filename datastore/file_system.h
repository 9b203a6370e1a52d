#pragma once
// FileSystem: the calls by which a DataStoreStep and the lock's recovery change files and read
// the step's record: open, positioned read and write, truncation, the two syncs, rename, link,
// unlink and the sync of a directory. The real one passes each straight to the system; a test
// installs another that fails a chosen call, records the order of the calls or cuts the power
// (datastore/fault_file_system.h).
//
// Results are the system's: a descriptor or -1, a byte count or -1, true or false, with errno
// set on failure.

#include <sys/types.h>

#include <cstddef>
#include <string>

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& name, int flags, mode_t mode) = 0;
  virtual bool Close(int fd) = 0;
  virtual ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) = 0;
  virtual bool Truncate(int fd, off_t size) = 0;
  virtual bool Sync(int fd) = 0;      // fsync: data and metadata
  virtual bool DataSync(int fd) = 0;  // fdatasync: data, and the size it needs
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Link(const std::string& existing, const std::string& name) = 0;
  virtual bool Unlink(const std::string& name) = 0;
  virtual bool SyncDirectory(const std::string& directory) = 0;
};

// The file system the data store's steps use now: the real one unless a test installed another.
FileSystem& StepFileSystem();

// Installs fileSystem for the steps of this process (nullptr: the real one again). For tests;
// the caller keeps it alive while installed.
void InstallStepFileSystem(FileSystem* fileSystem);

// The one that passes every call to the system.
FileSystem& RealFileSystem();
