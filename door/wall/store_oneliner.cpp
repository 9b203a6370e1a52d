#include "door/wall/store_oneliner.h"

#include <cstring>
#include <vector>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"
#include "datastore/user_index_check.h"
#include "door/wall/shown_text.h"
#include "door/wall/wall_step.h"

namespace {

// The writer's index in the user file as it is now: writer while its record still carries
// writerName (stored cut to 40, ASCII case ignored), else the record found by that name. -1 when
// the record at writer is somebody else's and the name is nobody's: that writer is gone. An
// unreadable record at writer is left to CreditInBuffer, which fails on it.
std::int32_t WriterNow(UserFile& users, std::int32_t writer, const std::string& writerName) {
  const std::string name = writerName.substr(0, UserFile::kMaxName);
  const std::int32_t located = LocateUserRecord(users, writer, name.c_str());
  if (located >= 0) {
    return located;
  }
  bool somebodyElse = false;
  if (writer >= 0 && users.Open(RecordFile::kReadMode)) {
    somebodyElse = users.ReadUser(writer) &&
                   !EqualsIgnoringAsciiCase(std::string(users.Current().Name()), name);
    users.Close();
  }
  return somebodyElse ? -1 : writer;
}

// Reads the writer's record into the user file's buffer and credits it there (Messages up by
// one, both stamps set); nothing is written. False when the record cannot be read.
bool CreditInBuffer(DoorCall& call, std::int32_t writer, const DosDate& date, const DosTime& time) {
  std::vector<std::uint8_t> sealed;
  return CreditedUserRecord(call.UserDataFile, writer, 1, date, time, sealed);
}

}  // namespace

bool StoreOneliner(DoorCall& call, const char* text, std::int16_t colour, std::int32_t writer,
                   const std::string& writerName, std::int16_t bbs, const DosDate& date,
                   const DosTime& time, bool interbbs, const WallLog& log) {
  char stored[kOnelinerBufferSize] = {};
  std::strncpy(stored, text, OnelinerFile::kMaxText);
  BlankControlBytes(stored);
  // One lock from finding the writer to the credit: no compaction and no other node's change
  // falls between.
  DataStoreLock lock(call.UserDataFile.FileName());
  writer = WriterNow(call.UserDataFile, writer, writerName);
  OnelinerFile& wall = call.OnelinerDataFile;
  if (!wall.ReloadImage()) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  wall.PlaceOneliner(stored, colour, writer, bbs, date, time, interbbs);
  const bool credited = CreditInBuffer(call, writer, date, time);
  const bool creditWritable = credited && UserFileWritable(call);
  // The oneliner and its credit go in as one; an unreadable or unwritable record leaves the
  // oneliner stored without it.
  if (!CommitWallAndRecord(call, lock, creditWritable ? writer : -1)) {
    WriteWallLog(log, "Error: Writting oneliner to database failed");
    return false;
  }
  WriteWallLog(log, "Oneliner written to database");
  if (!creditWritable) {
    WriteWallLog(log, "Error: Updating user record - Open() failed");
    return false;
  }
  WriteWallLog(log, "User record updated");
  return true;
}

bool CreditWriter(DoorCall& call, std::int32_t writer, const DosDate& date, const DosTime& time,
                  const WallLog& log) {
  UserFile& users = call.UserDataFile;
  // Read, change and write back under one lock, so that another node's change to the same
  // record cannot fall between.
  DataStoreLock lock(users.FileName());
  if (!CreditInBuffer(call, writer, date, time) || !users.Open(RecordFile::kUpdateMode)) {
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
