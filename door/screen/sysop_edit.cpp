#include "door/screen/sysop_edit.h"

#include <cstring>
#include <string>

#include "datastore/data_store_lock.h"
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

void DecrementWriterCount(std::int32_t writer) {
  if (writer < 0) {
    return;
  }
  DataStoreLock lock(UserFileName());
  bool read = false;
  if (UserDataFile.Open(RecordFile::kReadMode)) {
    read = UserDataFile.ReadUser(writer);
    UserDataFile.Close();
  }
  if (!read) {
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
    DecrementWriterCount(writer);
  }
  LogPrintf("Sysop deleted oneliner [#%i]", slot);
  return true;
}
