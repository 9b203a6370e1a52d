#pragma once
// DataStoreStep: a change of several data files that commits as one. After a kill at any
// moment, the next program to take the DataStoreLock finds all of them in the old state or all
// in the new (the lock's acquisition finishes or undoes what a dead program left), and no
// temporary file of it remains.
//
// How: the new files are written beside their targets under staged names. Prepare writes a
// record "prepared" naming them into the lock file; a program that dies from there on leaves a
// record that makes the next lock taker remove the staged files (the old state). Commit makes
// the backups, then replaces the record by one "committed" that names every rename and in-place
// write; from then on the step is decided, and whoever finds the record does what it names that
// is not done yet (the new state). The record is cleared when the step is done. It lives in the
// lock file, which every lock taker has open anyway, and is written in place: no file is made
// or renamed for it. Its last line carries a CRC-32 of the lines before it, so that a record
// cut short is never acted on.
//
// What is synced, and why: the staged files (their data and their names) and the committed
// record reach the disk before the first rename, so that a power cut cannot decide a step whose new
// files are not there; the renames reach it before the record is cleared, so that a record found
// again cannot redo in-place writes over what came after the step. The prepared record is not
// synced: after a power cut it would only spare staged files from being cleaned up.
//
// Use, with the lock held throughout:
//   DataStoreStep step(lock);
//   step.ReplaceFile("QuilUser.Dbf", "QuilUser.Tmp", "QuilUser.Old");
//   step.ReplaceFile("QuilData.Dbf", "QuilData.Stp");
//   if (!step.Prepare()) return false;
//   ... write and close QuilUser.Tmp and QuilData.Stp ...
//   step.WriteAt("QuilUser.Dbf", offset, recordBytes);   // an in-place record, if any
//   return step.Commit();
// A step that is destroyed without a successful Commit removes its staged files.

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/data_store_lock.h"

class DataStoreStep {
 public:
  explicit DataStoreStep(const DataStoreLock& lock);
  ~DataStoreStep();
  DataStoreStep(const DataStoreStep&) = delete;
  DataStoreStep& operator=(const DataStoreStep&) = delete;

  // At the commit staged (a file the caller writes beside target's real file) takes target's
  // place; backup, when not empty, then keeps the file that was there. A target that is a
  // symbolic link has the file it names replaced.
  void ReplaceFile(const std::string& target, const std::string& staged,
                   const std::string& backup = std::string());
  // At the commit bytes are written at offset of target, which must exist.
  void WriteAt(const std::string& target, std::int64_t offset,
               const std::vector<std::uint8_t>& bytes);
  // At the commit target is removed (one already gone is fine): a file whose contents the step
  // takes in, so that it is gone exactly when they are in.
  void RemoveFile(const std::string& target);
  // Gives up the replacement of target and removes its staged file; the rest of the step stays.
  void Forget(const std::string& target);
  // Writes the prepared record, naming everything added so far (it may be called again after
  // more is added); false when it cannot (nothing is changed then).
  bool Prepare();
  // Makes target's backup now rather than at the commit, so that a caller learns early that it
  // cannot be made (false: something that may not be removed stands at its name). The backup is
  // a second name of the file in place, so making it changes neither the old nor the new state.
  bool MakeBackup(const std::string& target);
  // Everything as one; the result is the decision. True when the step is committed: done now,
  // or, when a rename or write failed after the committed record reached the disk, done by the
  // next lock taker (the record stays for it). False when a backup cannot be made, a staged file
  // cannot be synced or the record cannot be written: nothing is changed, and the staged files
  // stay until the step is destroyed.
  bool Commit();
  // The staged files stay when the step is given up (for a sysop to use by hand).
  void KeepStagedFiles() { m_KeepStaged = true; }

 private:
  struct Action {
    bool replace = true;
    bool remove = false;  // when not replace: a removal rather than a write
    bool backedUp = false;
    std::string target, staged, backup;  // absolute
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;
  };

  std::vector<std::string> ActionLines() const;
  bool WriteRecord(const char* state, bool durable);
  static bool Backup(Action& action);
  void RemoveRecord();

  int m_LockFile;  // where the record is; -1 without the lock
  bool m_Recorded = false;
  std::vector<Action> m_Actions;
  bool m_Committed = false;
  bool m_KeepStaged = false;
};

// Under the held lock of lockDirectory (lockFile: its open lock file): a step left by a program
// that died is finished (when it was decided) or undone, and temporary files that no living
// program writes are removed. DataStoreLock calls it each time a process takes the lock.
void FinishInterruptedStep(const std::string& lockDirectory, int lockFile);
