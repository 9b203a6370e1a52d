#include "datastore/data_store_step.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>
#include <thread>

#include "base/file_names.h"
#include "datastore/crc32.h"
#include "datastore/file_system.h"

namespace {

constexpr const char* kMagic = "QUILLBOARD STEP";

std::string Absolute(const std::string& name) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(RealFileName(name), error);
  return error ? name : path.lexically_normal().string();
}

bool Exists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

bool FromHex(const std::string& text, std::vector<std::uint8_t>* bytes) {
  if (text.size() % 2 != 0)
    return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    std::string pair = text.substr(i, 2);
    long value = std::strtol(pair.c_str(), &end, 16);
    if (*end != 0)
      return false;
    bytes->push_back(static_cast<std::uint8_t>(value));
  }
  return true;
}

// The in-place writes of a step, each target opened once and synced once however many records
// of it the step writes.
class InPlaceWrites {
 public:
  InPlaceWrites() = default;
  InPlaceWrites(const InPlaceWrites&) = delete;
  InPlaceWrites& operator=(const InPlaceWrites&) = delete;
  ~InPlaceWrites() {
    for (auto& [target, fd] : m_Open) {
      if (fd >= 0)
        StepFileSystem().Close(fd);
    }
  }
  bool Write(const std::string& target, std::int64_t offset,
             const std::vector<std::uint8_t>& bytes) {
    auto it = m_Open.find(target);
    if (it == m_Open.end())
      it = m_Open.emplace(target, StepFileSystem().Open(target, O_WRONLY | O_CLOEXEC, 0)).first;
    return it->second >= 0 && StepFileSystem().WriteAt(it->second, bytes.data(), bytes.size(),
                                                       static_cast<off_t>(offset)) ==
                                  static_cast<ssize_t>(bytes.size());
  }
  bool Sync() {
    bool ok = true;
    for (auto& [target, fd] : m_Open)
      ok = fd >= 0 && StepFileSystem().DataSync(fd) && ok;
    return ok;
  }

 private:
  std::map<std::string, int> m_Open;
};

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFile(const std::string& name) {
  FileSystem& fs = StepFileSystem();
  const int fd = fs.Open(name, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0)
    return false;
  const bool ok = fs.DataSync(fd);
  fs.Close(fd);
  return ok;
}

// The part of a decided step that is not done yet: a staged file still there has not replaced
// its target; writes are done again (the same bytes); a file to remove that is still there is
// removed. Every directory in which a name changed is synced, so that the record is cleared only
// after the renames and removals are on disk.
bool FinishActions(const std::vector<std::string>& lines) {
  FileSystem& fs = StepFileSystem();
  bool ok = true;
  std::vector<std::string> renamedIn;
  InPlaceWrites writes;
  auto changedIn = [&renamedIn](const std::string& name) {
    const std::string directory = DirectoryOf(name);
    if (std::find(renamedIn.begin(), renamedIn.end(), directory) == renamedIn.end())
      renamedIn.push_back(directory);
  };
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string kind, target;
    std::getline(fields, kind, '\t');
    std::getline(fields, target, '\t');
    if (kind == "replace") {
      std::string staged, backup;
      std::getline(fields, staged, '\t');
      std::getline(fields, backup, '\t');
      if (!Exists(staged))
        continue;
      // A backup that could not be a second name is made by moving the old file now.
      if (backup != "-" && !Exists(backup) && Exists(target))
        ok = fs.Rename(target, backup) && ok;
      ok = fs.Rename(staged, target) && ok;
      changedIn(target);
      changedIn(staged);
    } else if (kind == "write") {
      std::string offset, hex;
      std::getline(fields, offset, '\t');
      std::getline(fields, hex, '\t');
      std::vector<std::uint8_t> bytes;
      if (FromHex(hex, &bytes))
        ok = writes.Write(target, std::atoll(offset.c_str()), bytes) && ok;
    } else if (kind == "remove") {
      ok = (fs.Unlink(target) || errno == ENOENT) && ok;
      changedIn(target);
    }
  }
  ok = writes.Sync() && ok;
  for (const std::string& directory : renamedIn)
    ok = fs.SyncDirectory(directory) && ok;
  return ok;
}

// Staged files named in a record of a step that was not decided.
void RemoveStaged(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string kind, target, staged;
    std::getline(fields, kind, '\t');
    std::getline(fields, target, '\t');
    std::getline(fields, staged, '\t');
    if (kind == "replace")
      StepFileSystem().Unlink(staged);
  }
}

// "NAME.<pid>.new", written by process pid while it replaces NAME: stale once pid is gone.
bool IsStaleReplacement(const std::string& name) {
  const std::string suffix = ".new";
  if (name.size() <= suffix.size() || name.compare(name.size() - 4, 4, suffix) != 0)
    return false;
  std::size_t dot = name.rfind('.', name.size() - 5);
  if (dot == std::string::npos || dot + 1 >= name.size() - 4)
    return false;
  std::string digits = name.substr(dot + 1, name.size() - 4 - dot - 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
    return false;
  pid_t pid = static_cast<pid_t>(std::atol(digits.c_str()));
  return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveStaleReplacements(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir)
    return;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    if (IsStaleReplacement(entry->d_name))
      stale.push_back(directory + "/" + entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : stale)
    StepFileSystem().Unlink(name);
}

std::string CrcText(const std::string& text) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(Crc32(text.data(), text.size())));
  return hex;
}

// Written in place; a longer record before leaves its end behind this one until the truncation,
// and readers stop at the first end line anyway.
bool WriteRecordText(int lockFile, const std::string& text, bool durable) {
  FileSystem& fs = StepFileSystem();
  return lockFile >= 0 &&
         fs.WriteAt(lockFile, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
         fs.Truncate(lockFile, static_cast<off_t>(text.size())) &&
         (!durable || fs.DataSync(lockFile));
}

void ClearRecord(int lockFile, bool durable) {
  struct stat st;
  if (lockFile >= 0 && ::fstat(lockFile, &st) == 0 && st.st_size > 0 &&
      StepFileSystem().Truncate(lockFile, 0) && durable)
    StepFileSystem().DataSync(lockFile);
}

// The record a step left in a lock file: its state ("prepared" or "committed") and its actions,
// one a line; empty when there is none (or only a record cut short).
std::vector<std::string> ReadStepRecord(int lockFile) {
  struct stat st;
  if (lockFile < 0 || ::fstat(lockFile, &st) != 0 || st.st_size <= 0 || st.st_size > (1 << 24))
    return {};
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  if (StepFileSystem().ReadAt(lockFile, text.data(), text.size(), 0) !=
      static_cast<ssize_t>(text.size()))
    return {};
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      return {};
    const std::string line = text.substr(at, end - at);
    if (line.rfind("end ", 0) == 0) {
      const bool whole = lines.size() >= 2 && lines.front() == kMagic &&
                         line.substr(4) == CrcText(text.substr(0, at));
      if (!whole)
        return {};
      lines.erase(lines.begin());
      return lines;
    }
    lines.push_back(line);
    at = end + 1;
  }
  return {};
}

}  // namespace

DataStoreStep::DataStoreStep(const DataStoreLock& lock) : m_LockFile(lock.Descriptor()) {}

DataStoreStep::~DataStoreStep() {
  if (m_Committed)
    return;
  if (!m_KeepStaged) {
    for (const Action& action : m_Actions) {
      if (action.replace)
        StepFileSystem().Unlink(action.staged);
    }
  }
  RemoveRecord();
}

void DataStoreStep::ReplaceFile(const std::string& target, const std::string& staged,
                                const std::string& backup) {
  Action action;
  action.target = Absolute(target);
  action.staged = Absolute(staged);
  action.backup = backup.empty() ? std::string() : Absolute(backup);
  m_Actions.push_back(action);
}

void DataStoreStep::WriteAt(const std::string& target, std::int64_t offset,
                            const std::vector<std::uint8_t>& bytes) {
  Action action;
  action.replace = false;
  action.target = Absolute(target);
  action.offset = offset;
  action.bytes = bytes;
  m_Actions.push_back(action);
}

void DataStoreStep::RemoveFile(const std::string& target) {
  Action action;
  action.replace = false;
  action.remove = true;
  action.target = Absolute(target);
  m_Actions.push_back(action);
}

std::vector<std::string> DataStoreStep::ActionLines() const {
  std::vector<std::string> lines;
  for (const Action& a : m_Actions) {
    if (a.replace)
      lines.push_back("replace\t" + a.target + "\t" + a.staged + "\t" +
                      (a.backup.empty() ? std::string("-") : a.backup));
    else if (a.remove)
      lines.push_back("remove\t" + a.target);
    else
      lines.push_back("write\t" + a.target + "\t" + std::to_string(a.offset) + "\t" + Hex(a.bytes));
  }
  return lines;
}

bool DataStoreStep::WriteRecord(const char* state, bool durable) {
  for (const Action& a : m_Actions) {
    for (const std::string* name : {&a.target, &a.staged, &a.backup}) {
      if (name->find_first_of("\t\n") != std::string::npos)
        return false;  // the record could not say it
    }
  }
  std::string text = std::string(kMagic) + "\n" + state + "\n";
  for (const std::string& line : ActionLines())
    text += line + "\n";
  text += "end " + CrcText(text) + "\n";
  m_Recorded = true;
  return WriteRecordText(m_LockFile, text, durable);
}

void DataStoreStep::RemoveRecord() {
  if (m_Recorded)
    ClearRecord(m_LockFile, m_Committed);
}

void DataStoreStep::Forget(const std::string& target) {
  const std::string name = Absolute(target);
  for (auto it = m_Actions.begin(); it != m_Actions.end(); ++it) {
    if (it->replace && it->target == name) {
      StepFileSystem().Unlink(it->staged);
      m_Actions.erase(it);
      return;
    }
  }
}

bool DataStoreStep::Prepare() {
  return WriteRecord("prepared", false);
}

// The backup as a second name of the old file: a target is never missing. Where the file system
// has no second names, the old file is moved once the step is decided.
bool DataStoreStep::Backup(Action& a) {
  if (!a.replace || a.backup.empty() || a.backedUp || !Exists(a.target))
    return true;
  FileSystem& fs = StepFileSystem();
  fs.Unlink(a.backup);
  if (Exists(a.backup))
    return false;  // a folder, or what we may not remove, stands in the way
  if (!fs.Link(a.target, a.backup) && errno != EPERM && errno != EXDEV && errno != ENOTSUP &&
      errno != EMLINK)
    return false;
  a.backedUp = true;
  return true;
}

bool DataStoreStep::MakeBackup(const std::string& target) {
  const std::string name = Absolute(target);
  for (Action& a : m_Actions) {
    if (a.replace && a.target == name)
      return Backup(a);
  }
  return true;
}

bool DataStoreStep::Commit() {
  // The staged files go to disk (before the record that makes them the new state) while the
  // backups are made: with a large file both take long, and neither needs the other. Their
  // names too: a record that outlives them would take them for renamed already.
  std::vector<std::string> staged, stagedIn;
  bool backupsToMake = false;
  for (const Action& a : m_Actions) {
    if (a.replace) {
      staged.push_back(a.staged);
      const std::string directory = DirectoryOf(a.staged);
      if (std::find(stagedIn.begin(), stagedIn.end(), directory) == stagedIn.end())
        stagedIn.push_back(directory);
    }
    backupsToMake = backupsToMake || (a.replace && !a.backup.empty() && !a.backedUp);
  }
  bool synced = true;
  auto syncStaged = [&staged, &stagedIn, &synced] {
    for (const std::string& name : staged)
      synced = SyncFile(name) && synced;
    for (const std::string& directory : stagedIn)
      synced = synced && StepFileSystem().SyncDirectory(directory);
  };
  std::thread syncing;
  if (backupsToMake) {
    try {
      syncing = std::thread(syncStaged);
    } catch (const std::system_error&) {
      // No thread to spare: one after the other.
    }
  }
  if (!syncing.joinable())
    syncStaged();
  bool backedUp = true;
  for (Action& a : m_Actions)
    backedUp = backedUp && Backup(a);
  if (syncing.joinable())
    syncing.join();
  if (!backedUp || !synced)
    return false;
  if (!WriteRecord("committed", true))
    return false;
  // Decided: what fails from here on is done by the next lock taker, which finds the record.
  m_Committed = true;
  if (FinishActions(ActionLines()))
    RemoveRecord();
  return true;
}

void FinishInterruptedStep(const std::string& lockDirectory, int lockFile) {
  RemoveStaleReplacements(lockDirectory);
  const std::vector<std::string> record = ReadStepRecord(lockFile);
  if (record.empty()) {
    ClearRecord(lockFile, false);  // nothing, or a record cut short before anything was done
    return;
  }
  const std::vector<std::string> actions(record.begin() + 1, record.end());
  if (record.front() == "committed") {
    if (!FinishActions(actions))
      return;  // tried again next time
    ClearRecord(lockFile, true);
  } else {
    RemoveStaged(actions);
    ClearRecord(lockFile, false);
  }
}
