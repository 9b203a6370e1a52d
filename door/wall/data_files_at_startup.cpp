#include "door/wall/data_files_at_startup.h"

#include <cstdio>
#include <string>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "door/wall/data_file_read.h"
#include "door/wall/shown_text.h"
#include "door/wall/top_writers.h"

namespace {

// Start-up's reading of a data file: one that is there and cannot be read is kept and the step
// fails; one of another revision is deleted, once it was read, and started afresh.
template <typename File>
bool ReadOrStartAfresh(File& file, const std::string& shownName, const WallLog& log) {
  switch (ReadDataFile(file)) {
    case DataFileRead::NoMemory:
      return false;
    case DataFileRead::Unreadable:
      WriteWallLog(log, "Error: Reading " + shownName + " failed - the file is kept as it is");
      return false;
    case DataFileRead::Missing:
    case DataFileRead::Read:
    case DataFileRead::Short:
      break;
  }
  if (file.GetRevision() != 2) {
    WriteWallLog(log, "Deleting old " + shownName + " file");
    std::remove(ResolveFileName(file.FileName()).c_str());
    if (!file.Initialise()) {
      return false;
    }
  }
  if (!file.Exists()) {
    WriteWallLog(log, "Creating " + shownName);
  }
  return true;
}

}  // namespace

std::string StoredCallerName(const std::string& name) {
  return ShownText(name.c_str(), UserFile::kMaxName);
}

bool PrepareOnelinerDataFile(DoorCall& call, const DosDate& today, const WallLog& log) {
  OnelinerFile& file = call.OnelinerDataFile;
  DataStoreLock lock(file.FileName());
  if (!ReadOrStartAfresh(file, "quildata.dbf", log)) {
    return false;
  }
  if (!(file.GetTodayDate() == today)) {
    file.SetTodayDate(&today);
    file.SetUsesToday(0);
    file.SetTodayMessages(0);
  }
  file.IncrementUsesToday();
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
  if (!ReadOrStartAfresh(file, "quiluser.dbf", log)) {
    return false;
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
  call.CallerMessages = file.Current().Messages();
  call.CallerRights.WriteOneliners = file.Current().WriteOneliners();
  call.CallerRights.DeleteOneliners = file.Current().DeleteOneliners();
  call.CallerRights.ReplaceOneliners = file.Current().ReplaceOneliners();
  call.CallerRights.ViewBulletins = file.Current().ViewBulletins();
  call.CallerRights.DownloadBulletins = file.Current().DownloadBulletins();
  call.CallerRights.SendInterBBS = file.Current().SendInterBBS();

  file.Current().SetLastOnDate(now.date);
  file.Current().SetLastOnTime(now.time);
  file.Current().SetHandle(alias.empty() ? name.c_str() : alias.c_str());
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
                       file.Current().Messages()))) {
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
