#include "door/wall/store_oneliner.h"

#include <cstring>

#include "datastore/data_store_lock.h"
#include "datastore/user_index_check.h"
#include "door/wall/shown_text.h"

bool CreditWriter(DoorCall& call, std::int32_t writer, const DosDate& date, const DosTime& time,
                  const WallLog& log) {
  UserFile& users = call.UserDataFile;
  // Read, change and write back under one lock, so that another node's change to the same
  // record cannot fall between.
  DataStoreLock lock(users.FileName());
  bool read = false;
  if (writer >= 0 && users.Open(RecordFile::kReadMode)) {
    read = users.ReadUser(writer);
    users.Close();
  }
  if (!read) {
    WriteWallLog(log, "Error: Updating user record - Open() failed");
    return false;
  }
  users.SetLastOnDate(date);
  users.SetLastOnTime(time);
  users.SetLastWriteDate(date);
  users.SetLastWriteTime(time);
  users.IncrementMessages();
  if (!users.Open(RecordFile::kUpdateMode)) {
    WriteWallLog(log, "Error: Updating user record - Open() failed");
    return false;
  }
  const bool written = users.WriteUser(writer);
  users.Close();
  if (!written) {
    WriteWallLog(log, "Error: Updating user record - Write() failed");
    return false;
  }
  return true;
}

bool StoreOneliner(DoorCall& call, const char* text, std::int16_t colour, std::int32_t writer,
                   std::int16_t bbs, const DosDate& date, const DosTime& time, bool interbbs,
                   const WallLog& log, const char* writerName) {
  char stored[kOnelinerBufferSize] = {};
  std::strncpy(stored, text, OnelinerFile::kMaxText);
  BlankControlBytes(stored);
  // One lock from finding the writer to crediting it, so no compaction falls between.
  DataStoreLock lock(call.UserDataFile.FileName());
  if (writerName != nullptr) {
    // The editor may have compacted the user file since the index was taken: when the record
    // there is somebody else's now, the writer is found again by name (stored cut to 40).
    char name[UserFile::kNameSize] = {};
    std::strncpy(name, writerName, UserFile::kMaxName);
    const std::int32_t located = LocateUserRecord(call.UserDataFile, writer, name);
    if (located >= 0) {
      writer = located;
    }
  }
  if (!call.OnelinerDataFile.AddOneliner(stored, colour, writer, bbs, date, time, interbbs)) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  WriteWallLog(log, "Oneliner written to database");
  if (!CreditWriter(call, writer, date, time, log)) {
    return false;
  }
  WriteWallLog(log, "User record updated");
  return true;
}
