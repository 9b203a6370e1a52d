#include "door/wall/store_oneliner.h"

#include <cstring>

#include "datastore/data_store_lock.h"
#include "base/file_names.h"
#include "datastore/user_index_check.h"
#include "door/wall/shown_text.h"

namespace {

// The writer's index in the user file as it is now: writer while its record still carries
// writerName (stored cut to 40, ASCII case ignored), else the record found by that name. -1 when
// the record at writer is somebody else's and the name is nobody's: that writer is gone. An
// unreadable record at writer is left to CreditWriter, which reports it.
std::int32_t WriterNow(UserFile& users, std::int32_t writer, const std::string& writerName) {
  const std::string name = writerName.substr(0, UserFile::kMaxName);
  const std::int32_t located = LocateUserRecord(users, writer, name.c_str());
  if (located >= 0) {
    return located;
  }
  bool somebodyElse = false;
  if (writer >= 0 && users.Open(RecordFile::kReadMode)) {
    somebodyElse = users.ReadUser(writer) && !EqualsIgnoringAsciiCase(users.GetName(), name);
    users.Close();
  }
  return somebodyElse ? -1 : writer;
}

}  // namespace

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
                   const std::string& writerName, std::int16_t bbs, const DosDate& date,
                   const DosTime& time, bool interbbs, const WallLog& log) {
  char stored[kOnelinerBufferSize] = {};
  std::strncpy(stored, text, OnelinerFile::kMaxText);
  BlankControlBytes(stored);
  // One lock from finding the writer to crediting it, so no compaction falls between.
  DataStoreLock lock(call.UserDataFile.FileName());
  writer = WriterNow(call.UserDataFile, writer, writerName);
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
