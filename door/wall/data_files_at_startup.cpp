#include "door/wall/data_files_at_startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "door/wall/shown_text.h"
#include "door/wall/top_writers.h"

namespace {

// The revision of both data files is the 16-bit value at offset 81; a file shorter than this
// cannot tell its revision.
constexpr off_t kRevisionEnd = 83;

// What start-up found under a data file's name before reading it.
enum class FileState {
  Missing,     // nothing of that name, or an empty file: nothing to lose
  Present,     // a plain file of this many bytes
  Unreadable,  // something that is no plain file
};

struct FoundFile {
  FileState state = FileState::Missing;
  off_t size = 0;
};

FoundFile Inspect(const std::string& fileName) {
  struct stat st;
  if (lstat(ResolveFileName(fileName).c_str(), &st) != 0) {
    return {};
  }
  if (S_ISLNK(st.st_mode) && stat(ResolveFileName(fileName).c_str(), &st) != 0) {
    return {FileState::Unreadable, 0};
  }
  if (!S_ISREG(st.st_mode)) {
    return {FileState::Unreadable, 0};
  }
  if (st.st_size == 0) {
    return {};
  }
  return {FileState::Present, st.st_size};
}

// True when a read that failed still brought the revision into the buffer: the file is merely
// shorter than a full image or header (an old revision, or a short file of this one). A file long
// enough that failed anyway, or one too short to hold a revision, was not read.
bool RevisionKnownAfterFailedRead(const FoundFile& found, off_t fullSize) {
  return found.size >= kRevisionEnd && found.size < fullSize;
}

void DeleteFile(const std::string& fileName) {
  std::remove(ResolveFileName(fileName).c_str());
}

}  // namespace

std::string StoredCallerName(const std::string& name) {
  return ShownText(name.c_str(), UserFile::kMaxName);
}

bool PrepareOnelinerDataFile(DoorCall& call, const DosDate& today, const WallLog& log) {
  OnelinerFile& file = call.OnelinerDataFile;
  DataStoreLock lock(file.FileName());
  if (!file.Initialise()) {
    return false;
  }
  const FoundFile found = Inspect(file.FileName());
  if (found.state == FileState::Unreadable) {
    WriteWallLog(log, "Error: Reading quildata.dbf failed - the file is kept as it is");
    return false;
  }
  if (found.state == FileState::Present) {
    if (!file.Open(RecordFile::kReadMode)) {
      WriteWallLog(log, "Error: Reading quildata.dbf failed - the file is kept as it is");
      return false;
    }
    const bool read = file.ReadContents();
    file.Close();
    if (!read && !RevisionKnownAfterFailedRead(found, OnelinerFile::kImageSize)) {
      WriteWallLog(log, "Error: Reading quildata.dbf failed - the file is kept as it is");
      return false;
    }
  }
  if (file.GetRevision() != 2) {
    WriteWallLog(log, "Deleting old quildata.dbf file");
    DeleteFile(file.FileName());
    if (!file.Initialise()) {
      return false;
    }
  }
  if (!(file.GetTodayDate() == today)) {
    file.SetTodayDate(&today);
    file.SetUsesToday(0);
    file.SetTodayMessages(0);
  }
  file.IncrementUsesToday();
  if (!file.Exists()) {
    WriteWallLog(log, "Creating quildata.dbf");
  }
  // A failed write is not reported: the call goes on with the image in memory.
  if (file.Open(RecordFile::kWriteMode)) {
    file.WriteContents();
    file.Close();
  }
  return true;
}

bool PrepareUserFile(DoorCall& call, const std::string& callerName, const std::string& callerAlias,
                     const DosStamp& now, const WallLog& log) {
  const Settings& s = call.Settings;
  UserFile& file = call.UserDataFile;
  DataStoreLock lock(file.FileName());
  if (!file.Initialise()) {
    return false;
  }
  const FoundFile found = Inspect(file.FileName());
  if (found.state == FileState::Unreadable) {
    WriteWallLog(log, "Error: Reading quiluser.dbf failed - the file is kept as it is");
    return false;
  }
  if (found.state == FileState::Present) {
    if (!file.Open(RecordFile::kReadMode)) {
      WriteWallLog(log, "Error: Reading quiluser.dbf failed - the file is kept as it is");
      return false;
    }
    const bool read = file.ReadHeader();
    file.Close();
    if (!read && !RevisionKnownAfterFailedRead(found, UserFile::kHeaderSize)) {
      WriteWallLog(log, "Error: Reading quiluser.dbf failed - the file is kept as it is");
      return false;
    }
  }
  if (file.GetRevision() != 2) {
    WriteWallLog(log, "Deleting old quiluser.dbf file");
    DeleteFile(file.FileName());
    if (!file.Initialise()) {
      return false;
    }
  }
  if (!file.Exists()) {
    WriteWallLog(log, "Creating quiluser.dbf");
  }

  call.DoorUserIndex = file.FindOrAddUser(kDoorUserName, nullptr, 0);
  file.Close();
  if (call.DoorUserIndex < 0) {
    WriteWallLog(log, "Error: Adding user to userbase");
    return false;
  }

  const std::string name = StoredCallerName(callerName);
  const std::string alias = StoredCallerName(callerAlias);
  const std::int32_t countBefore = file.GetUserCount();
  // The caller's search reads every record and ranks the top table on the way, so that the
  // start-up reads the user file once.
  TopWriterSelection topTable;
  const bool ranking = topTable.Reserve(TopTableRows(s));
  std::int32_t ranked = 0;  // the records the search handed over
  call.CallerIndex =
      file.FindOrAddUser(name.c_str(), alias.empty() ? nullptr : alias.c_str(), 0,
                         [&](const UserFile::RecordBlock& block) {
                           topTable.AddRecords(file, block, call.DoorUserIndex, s.HANDLES);
                           ranked = block.first + block.count;
                           return true;
                         });
  file.Close();
  if (call.CallerIndex == countBefore) {
    WriteWallLog(log, "Added " + name + " to user base");
  } else if (call.CallerIndex == -1) {
    WriteWallLog(log, "Error: Adding user to user base");
    return false;
  }

  call.CallerName = name;
  call.CallerMessages = file.GetMessages();
  call.CallerRights.WriteOneliners = file.GetWriteOneliners();
  call.CallerRights.DeleteOneliners = file.GetDeleteOneliners();
  call.CallerRights.ReplaceOneliners = file.GetReplaceOneliners();
  call.CallerRights.ViewBulletins = file.GetViewBulletins();
  call.CallerRights.DownloadBulletins = file.GetDownloadBulletins();
  call.CallerRights.SendInterBBS = file.GetSendInterBBS();

  file.SetLastOnDate(now.date);
  file.SetLastOnTime(now.time);
  file.SetHandle(alias.empty() ? name.c_str() : alias.c_str());
  // Not reported either: the stamps are lost, the call goes on.
  bool written = false;
  if (file.Open(RecordFile::kUpdateMode)) {
    written = file.WriteUser(call.CallerIndex);
    file.Close();
  }
  // The table as the file now stands: the caller's record as written (its new Handle, or a
  // whole record where a damaged one was), a caller just added right after the records the
  // search read. Otherwise (the record not written, records the search could not read before
  // the new one, a change the kept rows cannot follow) the top table is built from the file.
  if (ranking && written && call.CallerIndex <= ranked &&
      (call.CallerIndex == call.DoorUserIndex ||
       topTable.Retake(call.CallerIndex, ListedName(file.Record(), s.HANDLES),
                       file.GetMessages()))) {
    HoldStartupTopTable(call, topTable);
  }
  return true;
}

void WarnOfCountRepairs(DoorCall& call, const WallLog& log) {
  const auto warn = [log](const char* file, const char* what) {
    return [log, file, what](const CountRepair& repair) {
      WriteWallLog(log, "Warning: " + std::string(file) + " counts " +
                            std::to_string(repair.counted) + " " + what + " but holds " +
                            std::to_string(repair.present) + " - the count is repaired");
    };
  };
  call.OnelinerDataFile.SetCountRepairSink(warn("quildata.dbf", "oneliners"));
  call.UserDataFile.SetCountRepairSink(warn("quiluser.dbf", "users"));
}
