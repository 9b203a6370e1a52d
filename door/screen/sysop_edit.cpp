#include "door/screen/sysop_edit.h"

#include <cstring>
#include <string>

#include "datastore/data_store_lock.h"
#include "datastore/user_index_check.h"
#include "door/config/settings.h"
#include "door/door_state.h"
#include "door/screen/enter_oneliner.h"
#include "door/screen/main_screen.h"
#include "door/screen/shown_text.h"
#include "doorkit/kit.h"

namespace {

std::string UserFileName() {
  char name[RecordFile::kMaxFileName + 1] = {};
  UserDataFile.GetFileName(name);
  return name;
}

// The record of the writer the wall shows for slot, at or found again from the index the
// wall's image remembers: an editor compaction since the wall was loaded renumbers the users.
// The name on show is the Name, or the Handle with HANDLES on; without a name on show the
// remembered index is taken as it is. Call with the lock held and the user file closed; on a
// result of 0 or more the record is in the user file's buffer.
std::int32_t LocateWriter(int slot, std::int32_t writer) {
  const Settings& s = DoorSettings();
  const std::int32_t line = slot - WindowStart(s.ONELINERLINES);
  if (line < 0 || line >= static_cast<std::int32_t>(WallWriters.size()) ||
      WallWriters[line][0] == '\0') {
    bool read = false;
    if (UserDataFile.Open(RecordFile::kReadMode)) {
      read = UserDataFile.ReadUser(writer);
      UserDataFile.Close();
    }
    return read ? writer : -1;
  }
  const std::string shown(WallWriters[line].data());
  if (!s.HANDLES) {
    return LocateUserRecord(UserDataFile, writer, shown.c_str());
  }
  std::int32_t found = -1;
  if (UserDataFile.Open(RecordFile::kReadMode)) {
    if (UserDataFile.ReadUser(writer) && UserDataFile.GetHandle() == shown) {
      found = writer;
    } else if (UserDataFile.ReadHeader()) {
      for (std::int32_t i = 0; i < UserDataFile.GetUserCount() && found < 0; ++i) {
        if (UserDataFile.ReadUser(i) && UserDataFile.GetHandle() == shown)
          found = i;
      }
    }
    UserDataFile.Close();
  }
  return found;
}

void DecrementWriterCount(int slot, std::int32_t writer) {
  if (writer < 0) {
    return;
  }
  DataStoreLock lock(UserFileName());
  writer = LocateWriter(slot, writer);
  if (writer < 0) {
    return;
  }
  char name[UserFile::kNameSize] = {};
  UserDataFile.GetName(name);
  UserDataFile.DecrementMessages();
  if (UserDataFile.Open(RecordFile::kUpdateMode)) {
    UserDataFile.WriteUser(writer);
    UserDataFile.Close();
  }
  LogPrintf("%s's total written decremented", ShownText(name, UserFile::kMaxName).c_str());
}

}  // namespace

bool MayModifyOneliner(int slot) {
  if (slot < 0 || slot >= OnelinerFile::kSlots) {
    return false;
  }
  if (OnelinerDataFile.GetBbs(slot) != 0) {
    return false;
  }
  if (OnelinerDataFile.IsDeleted(slot)) {
    return false;
  }
  return OnelinerDataFile.GetWriter(slot) != DoorUserIndex;
}

bool ReplaceOneliner(int slot) {
  const Settings& s = DoorSettings();
  char text[kOnelinerBufferSize] = {};
  char oldText[kOnelinerBufferSize] = {};
  OnelinerDataFile.GetText(slot, oldText);
  std::memcpy(text, oldText, sizeof text);
  DrawEnterScreen();
  if (!EditOnelinerText(text, 41 - s.ONELINERLENGTH / 2, s.ENTERONELINERY)) {
    return false;
  }
  if (!OnelinerDataFile.ReplaceByText(oldText, text, -1, -1, -1, nullptr)) {
    return false;
  }
  LogPrintf("Sysop replaced oneliner [#%i]", slot);
  return true;
}

bool DeleteOneliner(int slot) {
  char text[kOnelinerBufferSize] = {};
  OnelinerDataFile.GetText(slot, text);
  const std::int32_t writer = OnelinerDataFile.GetWriter(slot);
  if (!OnelinerDataFile.DeleteByText(text)) {
    return false;
  }
  if (DoorSettings().DECUSERONDELETE) {
    DecrementWriterCount(slot, writer);
  }
  LogPrintf("Sysop deleted oneliner [#%i]", slot);
  return true;
}
