#include "door/wall/sysop_changes.h"

#include <string>

#include "datastore/data_store_lock.h"
#include "datastore/user_index_check.h"
#include "door/wall/shown_text.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/wall_step.h"
#include "door/wall/wall_window.h"

namespace {

// The record of the writer the wall shows for slot, at or found again from the index the
// wall's image remembers: an editor compaction since the wall was loaded renumbers the users.
// The name on show is the Name, or the Handle with HANDLES on; without a name on show the
// remembered index is taken as it is. Call with the lock held and the user file closed; on a
// result of 0 or more the record is in the user file's buffer.
std::int32_t LocateWriter(DoorCall& call, int slot, std::int32_t writer) {
  UserFile& users = call.UserDataFile;
  const std::int32_t line = slot - WindowStart(call, call.Settings.ONELINERLINES);
  if (line < 0 || line >= static_cast<std::int32_t>(call.WallWriters.size()) ||
      call.WallWriters[line][0] == '\0') {
    bool read = false;
    if (users.Open(RecordFile::kReadMode)) {
      read = users.ReadUser(writer);
      users.Close();
    }
    return read ? writer : -1;
  }
  const std::string shown(call.WallWriters[line].data());
  if (!call.Settings.HANDLES) {
    return LocateUserRecord(users, writer, shown.c_str());
  }
  std::int32_t found = -1;
  if (users.Open(RecordFile::kReadMode)) {
    if (users.ReadUser(writer) && users.Current().Handle() == shown) {
      found = writer;
    } else if (users.ReadHeader()) {
      for (std::int32_t i = 0; i < users.GetUserCount() && found < 0; ++i) {
        if (users.ReadUser(i) && users.Current().Handle() == shown)
          found = i;
      }
    }
    users.Close();
  }
  return found;
}

// Marks the first slot holding text deleted and lowers the count of the writer the wall shows for
// slot, as one step. False when no slot holds text any more or the wall cannot be written.
bool DeleteAndLowerCount(DoorCall& call, int slot, const char* text, std::int32_t writer,
                         const WallLog& log) {
  UserFile& users = call.UserDataFile;
  OnelinerFile& wall = call.OnelinerDataFile;
  DataStoreLock lock(users.FileName());
  if (!wall.ReloadImage()) {
    return false;
  }
  const int target = wall.FindText(text);
  if (target < 0) {
    return false;
  }
  wall.SetText(target, OnelinerFile::kDeletedText);
  const std::int32_t located = writer >= 0 ? LocateWriter(call, slot, writer) : -1;
  char name[UserFile::kNameSize] = {};
  if (located >= 0) {
    users.Current().CopyName(name);
    users.Current().DecrementMessages();
  }
  // A record that cannot be written back leaves the deletion standing alone, unreported.
  const bool lower = located >= 0 && UserFileWritable(call);
  if (!CommitWallAndRecord(call, lock, lower ? located : -1)) {
    return false;
  }
  if (located >= 0) {
    WriteWallLog(log, ShownText(name, UserFile::kMaxName) + "'s total written decremented");
  }
  return true;
}

}  // namespace

bool MayModifyOneliner(const DoorCall& call, int slot) {
  const OnelinerFile& wall = call.OnelinerDataFile;
  if (slot < 0 || slot >= OnelinerFile::kSlots) {
    return false;
  }
  if (wall.GetBbs(slot) != 0) {
    return false;
  }
  if (wall.IsDeleted(slot)) {
    return false;
  }
  return wall.GetWriter(slot) != call.DoorUserIndex;
}

bool ReplaceOnelinerText(DoorCall& call, int slot, const char* oldText, const char* newText,
                         const WallLog& log) {
  if (!call.OnelinerDataFile.ReplaceByText(oldText, newText, -1, -1, -1, nullptr)) {
    return false;
  }
  WriteWallLog(log, "Sysop replaced oneliner [#" + std::to_string(slot) + "]");
  return true;
}

bool DeleteOneliner(DoorCall& call, int slot, const WallLog& log) {
  char text[kOnelinerBufferSize] = {};
  call.OnelinerDataFile.GetText(slot, text);
  const std::int32_t writer = call.OnelinerDataFile.GetWriter(slot);
  const bool deleted = call.Settings.DECUSERONDELETE
                           ? DeleteAndLowerCount(call, slot, text, writer, log)
                           : call.OnelinerDataFile.DeleteByText(text);
  if (!deleted) {
    return false;
  }
  WriteWallLog(log, "Sysop deleted oneliner [#" + std::to_string(slot) + "]");
  return true;
}
