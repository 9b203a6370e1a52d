#include "door/wall/top_writers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "door/call/call_buffers.h"
#include "door/wall/shown_text.h"

namespace {

// Copies the rows of from to the first entries of names and counts, clears the rest.
void CopyTable(const std::vector<NameEntry>& fromNames,
               const std::vector<std::uint16_t>& fromCounts, std::vector<NameEntry>& names,
               std::vector<std::uint16_t>& counts) {
  const std::size_t rows =
      std::min({fromNames.size(), fromCounts.size(), names.size(), counts.size()});
  std::copy_n(fromNames.begin(), rows, names.begin());
  std::copy_n(fromCounts.begin(), rows, counts.begin());
  std::fill(names.begin() + static_cast<std::ptrdiff_t>(rows), names.end(), NameEntry{});
  std::fill(counts.begin() + static_cast<std::ptrdiff_t>(rows), counts.end(), 0);
}

void Drop(HeldTopTable& held) {
  held.Held = false;
  std::vector<NameEntry>().swap(held.Names);
  std::vector<std::uint16_t>().swap(held.Counts);
}

// Takes the table start-up held when it still stands for the user file and the settings.
bool TakeHeldTable(DoorCall& call) {
  HeldTopTable& held = call.StartupTopTable;
  const bool current = held.Held && held.DoorUserIndex == call.DoorUserIndex &&
                       held.Handles == call.Settings.HANDLES &&
                       held.Names.size() == TopTableRows(call.Settings) &&
                       held.FileVersion == call.UserDataFile.CurrentVersion();
  if (current) {
    CopyTable(held.Names, held.Counts, call.TopNames, call.TopCounts);
  }
  Drop(held);
  return current;
}

}  // namespace

std::size_t TopTableRows(const Settings& s) {
  return s.TOPTABLELENGTH > 0 ? static_cast<std::size_t>(s.TOPTABLELENGTH) : 0;
}

std::string_view ListedName(const std::uint8_t* record, bool handles) {
  const std::string_view handle = handles ? UserRecordView(record).Handle() : std::string_view();
  return handle.empty() ? UserRecordView(record).Name() : handle;
}

bool TopWriterSelection::Reserve(std::size_t rows) {
  try {
    m_Rows.clear();
    m_Rows.reserve(rows);
    m_Room = rows;
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  m_Room = 0;
  return false;
}

void TopWriterSelection::SetName(NameEntry& entry, std::string_view name, bool shown) {
  const std::size_t length = std::min<std::size_t>(name.size(), kNameEntrySize - 1);
  for (std::size_t i = 0; i < length; ++i) {
    entry[i] = shown ? ShownChar(name[i]) : name[i];
  }
  std::memset(entry.data() + length, 0, kNameEntrySize - length);
}

void TopWriterSelection::Take(std::string_view name, std::uint16_t count, std::int32_t index,
                              bool shown) {
  // In user-file order a user ranks below every kept one of its count, so the count decides.
  if ((name.empty() && count == 0) || !WouldKeep(count)) {
    return;
  }
  Row row{count, index, {}};
  SetName(row.name, name, shown);
  Insert(row);
}

void TopWriterSelection::Insert(Row row) {
  // The room is reserved, so push_back never allocates here.
  if (m_Rows.size() < m_Room) {
    m_Rows.push_back(row);
  } else if (!m_Rows.empty() && Above(row, m_Rows.front())) {
    std::pop_heap(m_Rows.begin(), m_Rows.end(), Above);
    m_Rows.back() = row;
  } else {
    return;
  }
  std::push_heap(m_Rows.begin(), m_Rows.end(), Above);
}

void TopWriterSelection::AddRecords(const UserFile& users, const UserFile::RecordBlock& block,
                                    std::int32_t doorUser, bool handles) {
  for (std::int32_t r = 0; r < block.count; ++r) {
    const std::int32_t index = block.first + r;
    const std::uint8_t* record = block.Record(r);
    const std::uint16_t count = UserRecordView(record).Messages();
    // Most users are decided by their count alone; a damaged record reads as zeros and is left
    // out like a user without name and oneliners.
    if (index == doorUser || !WouldKeep(count) || !users.IsValidRecord(record)) {
      continue;
    }
    Take(ListedName(record, handles), count, index, true);
  }
}

bool TopWriterSelection::Retake(std::int32_t index, std::string_view name, std::uint16_t count) {
  const bool leftOut = name.empty() && count == 0;
  for (Row& row : m_Rows) {
    if (row.index == index) {
      if (row.count != count || leftOut) {
        return false;
      }
      SetName(row.name, name, true);
      return true;
    }
  }
  // Not kept: the rows are those of the other users, and the user competes with them anew.
  if (!leftOut) {
    Row row{count, index, {}};
    SetName(row.name, name, true);
    Insert(row);
  }
  return true;
}

void TopWriterSelection::Place(std::vector<NameEntry>& names,
                               std::vector<std::uint16_t>& counts) const {
  std::vector<Row> ranked;
  try {
    ranked = m_Rows;
  } catch (const std::bad_alloc&) {
    ranked.clear();
  }
  std::sort_heap(ranked.begin(), ranked.end(), Above);
  const std::size_t rows = std::min({ranked.size(), names.size(), counts.size()});
  for (std::size_t i = 0; i < rows; ++i) {
    names[i] = ranked[i].name;
    counts[i] = ranked[i].count;
  }
  std::fill(names.begin() + static_cast<std::ptrdiff_t>(std::min(rows, names.size())), names.end(),
            NameEntry{});
  std::fill(counts.begin() + static_cast<std::ptrdiff_t>(std::min(rows, counts.size())),
            counts.end(), 0);
}

void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) {
  TopWriterSelection selection;
  selection.Reserve(std::min({slots, names.size(), counts.size()}));
  std::int32_t index = 0;
  for (const TopWriter& writer : writers) {
    selection.Add(std::string_view(writer.name.data(), strnlen(writer.name.data(), kNameEntrySize)),
                  writer.count, index++);
  }
  selection.Place(names, counts);
}

void HoldStartupTopTable(DoorCall& call, const TopWriterSelection& selection) {
  HeldTopTable& held = call.StartupTopTable;
  Drop(held);
  const std::size_t rows = TopTableRows(call.Settings);
  try {
    held.Names.assign(rows, NameEntry{});
    held.Counts.assign(rows, 0);
  } catch (const std::bad_alloc&) {
    Drop(held);
    return;
  }
  selection.Place(held.Names, held.Counts);
  held.FileVersion = call.UserDataFile.CurrentVersion();
  held.DoorUserIndex = call.DoorUserIndex;
  held.Handles = call.Settings.HANDLES;
  held.Held = true;
}

void BuildTopTable(DoorCall& call, const WallLog& log) {
  const Settings& s = call.Settings;
  UserFile& users = call.UserDataFile;
  const std::size_t rows = TopTableRows(s);
  if (!GrowTopTableBuffers(call, rows)) {
    WriteWallLog(log, "Error: Not enough memory for the top table");
  }
  if (TakeHeldTable(call)) {
    return;
  }
  TopWriterSelection selection;
  if (!selection.Reserve(rows)) {
    WriteWallLog(log, "Error: Not enough memory for the top table");
  }
  if (users.Open(RecordFile::kReadMode)) {
    users.ScanRecords(0, [&](const UserFile::RecordBlock& block) {
      selection.AddRecords(users, block, call.DoorUserIndex, s.HANDLES);
      return true;
    });
    users.Close();
  }
  selection.Place(call.TopNames, call.TopCounts);
}
