#pragma once
// FaultFileSystem: the data store's file system for tests (programs never link it). It passes
// every call to the real one, and on request fails the n-th call of a kind with an error of the
// test's choice, ends the process at the n-th call (as a kill would, or after a power cut), and
// records the order of the calls.
//
// The power cut: over the folders it watches, everything that was not synced is lost, as on a
// disk that keeps only what reached it: a file's data written after its last sync (Sync or
// DataSync; a file never synced keeps what it held when watching began, or nothing when it was
// made since), and names made, removed or renamed after the folder's last SyncDirectory. What
// the folders held when watching began counts as synced.
//
// Installed for the steps of this process while it lives (InstallStepFileSystem).

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "datastore/file_system.h"

class FaultFileSystem final : public FileSystem {
 public:
  enum class Call {
    kOpen,
    kClose,
    kReadAt,
    kWriteAt,
    kTruncate,
    kSync,
    kDataSync,
    kRename,
    kLink,
    kUnlink,
    kSyncDirectory,
  };
  static constexpr Call kEveryCall[] = {Call::kOpen,     Call::kClose,        Call::kReadAt,
                                        Call::kWriteAt,  Call::kTruncate,     Call::kSync,
                                        Call::kDataSync, Call::kRename,       Call::kLink,
                                        Call::kUnlink,   Call::kSyncDirectory};
  static const char* NameOf(Call kind);

  FaultFileSystem();
  ~FaultFileSystem() override;
  FaultFileSystem(const FaultFileSystem&) = delete;
  FaultFileSystem& operator=(const FaultFileSystem&) = delete;

  // The n-th call of kind from now (counted from 1) fails with error; the others go through.
  void FailCall(Call kind, int n, int error);
  // At the n-th call of any kind from now (counted from 1), before it is made, the process ends
  // with status kCrashStatus, after a power cut when powerCut is set.
  void CrashAtCall(int n, bool powerCut);
  static constexpr int kCrashStatus = 77;

  // The calls so far, one line each: the kind and the names it acts on ("datasync /d/A.Tmp",
  // "rename /d/A.Tmp /d/A.Dbf"); a failed call ends in " failed".
  std::vector<std::string> Calls() const;
  // How many calls of kind were made so far.
  int CountOf(Call kind) const;

  // Starts watching folder for the power cut: what it holds now counts as synced.
  void Watch(const std::string& folder);
  // Everything in the watched folders that was not synced is lost, now.
  void CutPower();

  int Open(const std::string& name, int flags, mode_t mode) override;
  bool Close(int fd) override;
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override;
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override;
  bool Truncate(int fd, off_t size) override;
  bool Sync(int fd) override;
  bool DataSync(int fd) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Link(const std::string& existing, const std::string& name) override;
  bool Unlink(const std::string& name) override;
  bool SyncDirectory(const std::string& directory) override;

 private:
  // Counts and records the call; false when it is to fail (errno is set then).
  bool Begin(Call kind, const std::string& names);
  void Note(bool ok);
  void KeepSyncedData(int fd);
  void CutPowerLocked();

  mutable std::mutex m_Mutex;
  std::map<Call, int> m_Counts;
  std::map<Call, std::pair<int, int>> m_Failures;  // kind: (n-th from now, error)
  int m_Calls = 0;
  int m_CrashAt = 0;
  bool m_PowerCut = false;
  std::vector<std::string> m_Log;
  // The power cut's view of the disk: each watched folder's synced names (name: file key) and
  // each file's synced data (key: bytes), a file's key being its device and inode.
  std::map<std::string, std::map<std::string, std::string>> m_SyncedNames;
  std::map<std::string, std::string> m_SyncedData;
};
