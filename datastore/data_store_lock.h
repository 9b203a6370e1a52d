#pragma once
// DataStoreLock: the one exclusive lock of a door directory's data files. Every sequence that
// reads a data file and writes it back runs under it, so several nodes (and the editor and the
// updater) never interleave their changes.
//
// The lock is flock(2) on the file kLockFileName in the directory of the data file's name (the
// data files themselves are renamed over, so a lock on them would not hold). When QuilData.Dbf
// of that directory is a symbolic link (several door directories sharing one wall), the lock is
// the one beside the file it links to, so every directory sharing the wall shares the lock; else
// the same for a linked QuilUser.Dbf. It is advisory: only our programs take it. Within one
// process it is reentrant: a caller that holds it across several operations (the door's
// start-up, the editor's save) makes the operations' own acquisitions no-ops, without a system
// call when the name's directory is spelt as before. A child process never inherits a held lock.
//
// What takes it inside the data store (reentrant, so callers may hold it around these too):
//   OnelinerFile::AddOneliner, ReplaceByText, DeleteByText  reload, change, replace the file
//   OnelinerFile::WriteContents                             the replacement of QuilData.Dbf
//   UserFile::FindOrAddUser                                 reread header, search, append
//   UserFile::WriteUser, AppendUser, WriteHeader            one record or header write
// What callers must hold it around themselves: any read-modify-write they compose, such as
// counting a use at start-up (read the image, count, write it), crediting a writer (ReadUser,
// change, WriteUser), the editor's edits and compaction, the updater's whole run.
//
// Readers take no lock: QuilData.Dbf is only ever replaced whole by rename, and a user record
// is written before the header that counts it.

#include <string>

constexpr const char* kLockFileName = "Quillbrd.Lck";

class DataStoreLock {
 public:
  // Locks the directory that holds dataFileName ("QuilData.Dbf": the current directory;
  // "/bbs/door/QuilUser.Dbf": /bbs/door), waiting for other processes as long as they hold it.
  explicit DataStoreLock(const std::string& dataFileName);
  ~DataStoreLock();
  DataStoreLock(const DataStoreLock&) = delete;
  DataStoreLock& operator=(const DataStoreLock&) = delete;

  // False when the lock file could neither be opened nor created (a directory we may not
  // write to, where no data file can be changed either); the work then goes on unlocked.
  bool IsHeld() const { return m_Held; }

  // The directory of the lock file, beside the data files it guards.
  const std::string& Directory() const { return m_Directory; }

  // The open lock file while the lock is held, else -1. A DataStoreStep keeps its record in it.
  int Descriptor() const;

  // The directory whose lock guards dataFileName (see above).
  static std::string LockDirectoryOf(const std::string& dataFileName);

  // How deep this process holds the lock on that directory (0: not held); for tests.
  static int Depth(const std::string& dataFileName);

 private:
  std::string m_Key;
  std::string m_Directory;
  bool m_Held = false;
};
