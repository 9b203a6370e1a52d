#include "door/wall/wall_writers.h"

#include <algorithm>

#include "door/wall/shown_text.h"
#include "door/wall/wall_window.h"

void LoadWallWriters(DoorCall& call) {
  const Settings& s = call.Settings;
  UserFile& users = call.UserDataFile;
  const std::int32_t stored = StoredCount(call);
  const std::int32_t first = WindowStart(call, s.ONELINERLINES);
  std::fill(call.WallWriters.begin(), call.WallWriters.end(), NameEntry{});
  const bool open = users.Open(RecordFile::kReadMode);
  for (std::int32_t slot = first; slot < stored && slot < first + s.ONELINERLINES; ++slot) {
    const std::size_t line = static_cast<std::size_t>(slot - first);
    if (line >= call.WallWriters.size()) {
      break;
    }
    const std::int32_t writer = call.OnelinerDataFile.GetWriter(static_cast<std::int16_t>(slot));
    if (writer < 0 || !open || !users.ReadUser(writer)) {
      continue;
    }
    NameEntry& entry = call.WallWriters[line];
    if (s.HANDLES) {
      users.Current().CopyHandle(entry.data());
    } else {
      users.Current().CopyName(entry.data());
    }
    entry[kNameEntrySize - 1] = '\0';
    BlankControlBytes(entry.data());
  }
  if (open) {
    users.Close();
  }
}
