#include "door/wall/wall_step.h"

#include <sys/stat.h>

#include <string>

#include "base/file_names.h"
#include "datastore/data_store_step.h"

namespace {

constexpr const char* kStagedWallName = "QuilData.Stp";

// A rename can put a file there: nothing, or a regular file (a folder would stop the step after
// it was decided, for good).
bool ReplaceableName(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

bool CommitWallAndRecord(DoorCall& call, const DataStoreLock& lock, std::int32_t record) {
  OnelinerFile& wall = call.OnelinerDataFile;
  if (record < 0) {
    // The wall alone is replaced in one rename anyway.
    if (!wall.Open(RecordFile::kWriteMode)) {
      return false;
    }
    const bool written = wall.WriteContents();
    wall.Close();
    return written;
  }
  return CommitWallRecordsAndRemovals(call, lock, {{record, call.UserDataFile.SealUser()}}, {});
}

bool CommitWallRecordsAndRemovals(DoorCall& call, const DataStoreLock& lock,
                                  const std::vector<SealedUserRecord>& records,
                                  const std::vector<std::string>& removals,
                                  const std::vector<StagedReplacement>& replaced) {
  OnelinerFile& wall = call.OnelinerDataFile;
  // Names as the files are found (letter case, links), so the step acts on the files in use.
  const std::string wallName = ResolveFileName(wall.FileName());
  const std::string wallFile = RealFileName(wallName);
  if (!ReplaceableName(wallFile)) {
    return false;
  }
  DataStoreStep step(lock);
  step.ReplaceFile(wallName, SiblingName(wallFile, kStagedWallName));
  if (!records.empty()) {
    const std::string userFile = RealFileName(ResolveFileName(call.UserDataFile.FileName()));
    struct stat st;
    if (::stat(userFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return false;
    }
    for (const SealedUserRecord& record : records) {
      step.WriteAt(userFile, UserFile::RecordOffset(record.first), record.second);
    }
  }
  for (const std::string& removal : removals) {
    step.RemoveFile(removal);
  }
  std::vector<std::pair<std::string, std::string>> files;  // the staged file, its target
  for (const StagedReplacement& file : replaced) {
    const std::string name = ResolveFileName(file.target);
    const std::string real = RealFileName(name);
    if (!ReplaceableName(real)) {
      return false;
    }
    step.ReplaceFile(name, SiblingName(real, file.staged));
    files.emplace_back(SiblingName(real, file.staged), real);
  }
  if (!step.Prepare() || !wall.WriteImageTo(SiblingName(wallFile, kStagedWallName), wallFile)) {
    return false;
  }
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    if (!replaced[i].write(files[i].first, files[i].second)) {
      return false;
    }
  }
  return step.Commit();
}

bool CreditedUserRecord(UserFile& users, std::int32_t writer, int count, const DosDate& date,
                        const DosTime& time, std::vector<std::uint8_t>& sealed) {
  bool read = false;
  if (writer >= 0 && users.Open(RecordFile::kReadMode)) {
    read = users.ReadUser(writer);
    users.Close();
  }
  if (!read) {
    return false;
  }
  users.Current().SetLastOnDate(date);
  users.Current().SetLastOnTime(time);
  users.Current().SetLastWriteDate(date);
  users.Current().SetLastWriteTime(time);
  for (int i = 0; i < count; ++i) {
    users.Current().IncrementMessages();
  }
  sealed = users.SealUser();
  return true;
}

bool UserFileWritable(DoorCall& call) {
  UserFile& users = call.UserDataFile;
  if (!users.Open(RecordFile::kUpdateMode)) {
    return false;
  }
  users.Close();
  return true;
}
