#include "door/screen/top_table.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "base/file_names.h"
#include "door/config/settings.h"
#include "door/door_state.h"
#include "door/screen/shown_text.h"
#include "door/screen/top_table_order.h"
#include "doorkit/kit.h"

namespace {

constexpr int kNameColumns = 16;
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
// The user file: an 87-byte header, then 114-byte records.
constexpr std::int64_t kUserHeaderSize = 87;
constexpr std::int64_t kUserRecordSize = 114;

// A column of the table as far as it lies on the screen, with the cells under it as last saved.
struct SavedColumn {
  bool saved = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<std::uint8_t> spare;  // the cells, unless they go to NamesBackground

  // Saves columns left to left + width - 1 from row top for rows rows into cells (or spare).
  void Save(int left0, int width, int top0, int rows, std::vector<std::uint8_t>* cells) {
    saved = false;
    left = std::max(left0, 1);
    right = std::min(left0 + width - 1, kScreenColumns);
    top = std::max(top0, 1);
    bottom = std::min(top0 + rows - 1, kScreenRows);
    if (left > right || top > bottom) {
      return;
    }
    const std::size_t size = static_cast<std::size_t>((right - left + 1) * (bottom - top + 1) * 2);
    std::vector<std::uint8_t>& buffer = cells != nullptr ? *cells : spare;
    if (cells == nullptr) {
      buffer.assign(size, 0);
    }
    if (buffer.size() >= size) {
      saved = KitGetText(left, top, right, bottom, buffer.data());
    }
  }
  // Puts row back as saved.
  void Restore(int row, const std::vector<std::uint8_t>* cells) const {
    if (!saved || row < top || row > bottom) {
      return;
    }
    const std::vector<std::uint8_t>& buffer = cells != nullptr ? *cells : spare;
    const std::size_t offset = static_cast<std::size_t>((row - top) * (right - left + 1) * 2);
    KitPutText(left, row, right, row, buffer.data() + offset);
  }
};
SavedColumn g_names;
SavedColumn g_counts;
constexpr int kCountColumns = 5;

// The records the user file on disk can hold, so a damaged count never makes us read past it.
std::int64_t RecordsOnDisk() {
  char name[RecordFile::kMaxFileName + 1] = {};
  UserDataFile.GetFileName(name);
  std::error_code error;
  const auto size = std::filesystem::file_size(ResolveFileName(name), error);
  if (error || static_cast<std::int64_t>(size) < kUserHeaderSize) {
    return 0;
  }
  return (static_cast<std::int64_t>(size) - kUserHeaderSize) / kUserRecordSize;
}

// The name of the current user record as the tables show it, cut to its field, control bytes
// blanked. Called once per user of the file, so it works in place, without allocations.
NameEntry CurrentUserName(bool handleFirst, bool fallBackToName) {
  NameEntry entry{};
  if (handleFirst) {
    UserDataFile.GetHandle(entry.data());
  }
  if (!handleFirst || (entry[0] == '\0' && fallBackToName)) {
    UserDataFile.GetName(entry.data());
  }
  entry[kNameEntrySize - 1] = '\0';
  BlankControlBytes(entry.data());
  return entry;
}

template <typename T>
bool EnsureSize(std::vector<T>& buffer, std::size_t size) {
  try {
    if (buffer.size() < size) {
      buffer.resize(size);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace

void BuildTopTable() {
  const Settings& s = DoorSettings();
  const std::int32_t userCount = std::max<std::int32_t>(UserDataFile.GetUserCount(), 0);
  const std::size_t entries = static_cast<std::size_t>(
      std::max<std::int64_t>(userCount, std::max<int>(s.TOPTABLELENGTH, 0)));
  // Users added during the call (league writers) may outgrow the buffers of start-up.
  if (!EnsureSize(TopNames, entries) || !EnsureSize(TopCounts, entries)) {
    LogPrintf("Error: Not enough memory for the top table");
  }
  // The users are gathered in user-file order, then each goes once to its ranked entry.
  const std::int64_t readable = std::min<std::int64_t>(userCount, RecordsOnDisk());
  const std::size_t room = std::min(TopNames.size(), TopCounts.size());
  TopWriterRanking ranking;
  if (!ranking.Reserve(std::min<std::size_t>(static_cast<std::size_t>(readable), room))) {
    LogPrintf("Error: Not enough memory for the top table");
  }
  if (UserDataFile.Open(RecordFile::kReadMode)) {
    // ReadUser goes through the file's buffered stream: one pass from start to end.
    for (std::int32_t r = 0; r < readable && ranking.Users() < room; ++r) {
      if (r == DoorUserIndex) {
        continue;
      }
      bool added;
      if (UserDataFile.ReadUser(r)) {
        std::string_view name = s.HANDLES ? UserDataFile.HandleView() : std::string_view();
        if (name.empty()) {
          name = UserDataFile.NameView();
        }
        added = ranking.AddShown(name, UserDataFile.GetMessages());
      } else {
        added = ranking.Add(std::string_view(), 0);
      }
      if (!added) {
        LogPrintf("Error: Not enough memory for the top table");
        break;
      }
    }
    UserDataFile.Close();
  }
  ranking.Place(static_cast<std::size_t>(userCount), TopNames, TopCounts);
}

bool TopTableMayChange() {
  const Settings& s = DoorSettings();
  return s.DECUSERONDELETE && Kit().Caller.SecurityLevel >= s.SYSOPSECURITY;
}

void SaveNamesBackground() {
  const Settings& s = DoorSettings();
  const int rows = std::min<int>(s.TOPTABLELENGTH, kNamesBackgroundRows);
  g_names.Save(s.NAMESX, kNameColumns, s.NAMESY, rows, &NamesBackground);
  // The counts shrink too (10 becomes 9), so their cells are kept as well.
  g_counts.Save(s.TOPTABLEX, kCountColumns, s.TOPTABLEY, rows, nullptr);
}

void DrawTopTable() {
  const Settings& s = DoorSettings();
  const bool restore = TopTableMayChange();
  const int base = s.NAMECOLOUR > 8 ? s.NAMECOLOUR - 8 : s.NAMECOLOUR;
  const int length = std::min<int>(s.TOPTABLELENGTH, static_cast<int>(TopCounts.size()));
  for (int i = 0; i < length; ++i) {
    const int nameRow = s.NAMESY + i;
    if (restore) {
      g_names.Restore(nameRow, &NamesBackground);
    }
    if (TopCounts[i] > 0 && nameRow >= 1 && nameRow <= kScreenRows) {
      KitSetCursor(nameRow, s.NAMESX);
      KitSetAttribute(static_cast<std::uint8_t>(i == 0 ? base + 8 : base));
      const std::string name = ShownText(TopNames[i].data(), kNameColumns);
      KitPutString(name.c_str());
    }
    const int countRow = s.TOPTABLEY + i;
    if (restore) {
      g_counts.Restore(countRow, nullptr);
    }
    if (countRow >= 1 && countRow <= kScreenRows) {
      const unsigned count = TopCounts[i];
      const int digits = count >= 10000  ? 5
                         : count >= 1000 ? 4
                         : count >= 100  ? 3
                         : count >= 10   ? 2
                                         : 1;
      KitSetCursor(countRow, s.TOPTABLEX + 5 - digits);
      KitSetAttribute(static_cast<std::uint8_t>(i == 0 ? 15 : s.TOPTABLECOLOUR));
      KitPrintf("%u", count);
    }
  }
}

void LoadWallWriters() {
  const Settings& s = DoorSettings();
  const std::int32_t stored = StoredCount();
  const std::int32_t first = WindowStart(s.ONELINERLINES);
  std::fill(WallWriters.begin(), WallWriters.end(), NameEntry{});
  const bool open = UserDataFile.Open(RecordFile::kReadMode);
  for (std::int32_t slot = first; slot < stored && slot < first + s.ONELINERLINES; ++slot) {
    const std::size_t line = static_cast<std::size_t>(slot - first);
    if (line >= WallWriters.size()) {
      break;
    }
    const std::int32_t writer = OnelinerDataFile.GetWriter(static_cast<std::int16_t>(slot));
    if (writer < 0 || !open || !UserDataFile.ReadUser(writer)) {
      continue;
    }
    // The writer view shows UNKNOWNWRITERTEXT for an empty handle: no fall-back to the Name.
    WallWriters[line] = CurrentUserName(s.HANDLES, false);
  }
  if (open) {
    UserDataFile.Close();
  }
}
