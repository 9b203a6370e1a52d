#include "door/wall/top_writers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "base/file_names.h"
#include "door/call/call_buffers.h"
#include "door/wall/shown_text.h"

namespace {

template <typename T>
bool Grow(std::vector<T>& buffer, std::size_t size) {
  try {
    buffer.reserve(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// The records the user file on disk can hold, so a damaged count never makes us read past it.
std::int64_t RecordsOnDisk(const UserFile& users) {
  std::error_code error;
  const auto size = std::filesystem::file_size(ResolveFileName(users.FileName()), error);
  if (error || static_cast<std::int64_t>(size) < UserFile::kHeaderSize) {
    return 0;
  }
  return (static_cast<std::int64_t>(size) - UserFile::kHeaderSize) / UserFile::kRecordSize;
}

}  // namespace

bool TopWriterRanking::Reserve(std::size_t users) {
  // Most names are far shorter than their field.
  if (!Grow(m_Lengths, users) || !Grow(m_Counts, users))
    return false;
  try {
    if (m_Chars.size() < users * 16)
      m_Chars.resize(users * 16);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

bool TopWriterRanking::Append(std::string_view name, std::uint16_t count, bool shown) {
  const std::size_t length = std::min<std::size_t>(name.size(), kNameEntrySize - 1);
  try {
    // Grown by hand so that the characters go straight in, without a size check for each.
    if (m_Chars.size() - m_Used < length)
      m_Chars.resize(std::max(2 * m_Chars.size(), m_Used + 4096));
    char* to = m_Chars.data() + m_Used;
    if (shown) {
      for (std::size_t i = 0; i < length; ++i)
        to[i] = ShownChar(name[i]);
    } else if (length > 0) {
      std::memcpy(to, name.data(), length);
    }
    m_Lengths.push_back(static_cast<std::uint8_t>(length));
    m_Counts.push_back(count);
    m_Used += length;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void TopWriterRanking::Place(std::size_t slots, std::vector<NameEntry>& names,
                             std::vector<std::uint16_t>& counts) const {
  const std::size_t users = m_Counts.size();
  const std::size_t room = std::min(names.size(), counts.size());
  // A counting sort on the 16-bit count, most first: stable, and linear in the number of users.
  // Users without a name and without oneliners are left out.
  std::vector<std::uint32_t> start(65537, 0);
  std::size_t keptUsers = 0;
  for (std::size_t i = 0; i < users; ++i) {
    if (m_Lengths[i] != 0 || m_Counts[i] > 0) {
      ++start[65535 - m_Counts[i] + 1];
      ++keptUsers;
    }
  }
  for (std::size_t k = 1; k < start.size(); ++k)
    start[k] += start[k - 1];
  const std::size_t kept = std::min({keptUsers, slots, room});
  // One pass in user-file order: the characters are read in sequence and each entry is written
  // once, whole, where it ranks.
  const char* chars = m_Chars.data();
  for (std::size_t i = 0; i < users; ++i) {
    const std::size_t length = m_Lengths[i];
    if (length != 0 || m_Counts[i] > 0) {
      const std::size_t to = start[65535 - m_Counts[i]]++;
      if (to < kept) {
        NameEntry& entry = names[to];
        if (length > 0)
          std::memcpy(entry.data(), chars, length);
        std::memset(entry.data() + length, 0, kNameEntrySize - length);
        counts[to] = m_Counts[i];
      }
    }
    chars += length;
  }
  std::fill(names.begin() + static_cast<std::ptrdiff_t>(kept), names.end(), NameEntry{});
  std::fill(counts.begin() + static_cast<std::ptrdiff_t>(kept), counts.end(), 0);
}

void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) {
  TopWriterRanking ranking;
  ranking.Reserve(writers.size());
  for (const TopWriter& writer : writers) {
    ranking.Add(std::string_view(writer.name.data(), strnlen(writer.name.data(), kNameEntrySize)),
                writer.count);
  }
  ranking.Place(slots, names, counts);
}

std::int32_t UsersHeld(const UserFile& users) {
  const std::int64_t counted = std::max<std::int32_t>(users.GetUserCount(), 0);
  return static_cast<std::int32_t>(std::min(counted, RecordsOnDisk(users)));
}

void BuildTopTable(DoorCall& call, const WallLog& log) {
  const Settings& s = call.Settings;
  UserFile& users = call.UserDataFile;
  const std::int32_t userCount = UsersHeld(users);
  const std::size_t entries = static_cast<std::size_t>(
      std::max<std::int64_t>(userCount, std::max<int>(s.TOPTABLELENGTH, 0)));
  // Users added during the call (league writers) may outgrow the buffers of start-up.
  if (!GrowTopTableBuffers(call, entries)) {
    WriteWallLog(log, "Error: Not enough memory for the top table");
  }
  // The users are gathered in user-file order, then each goes once to its ranked entry.
  const std::size_t room = std::min(call.TopNames.size(), call.TopCounts.size());
  TopWriterRanking ranking;
  if (!ranking.Reserve(std::min<std::size_t>(static_cast<std::size_t>(userCount), room))) {
    WriteWallLog(log, "Error: Not enough memory for the top table");
  }
  if (users.Open(RecordFile::kReadMode)) {
    // ReadUser goes through the file's buffered stream: one pass from start to end.
    for (std::int32_t r = 0; r < userCount && ranking.Users() < room; ++r) {
      if (r == call.DoorUserIndex) {
        continue;
      }
      bool added;
      if (users.ReadUser(r)) {
        std::string_view name = s.HANDLES ? users.HandleView() : std::string_view();
        if (name.empty()) {
          name = users.NameView();
        }
        added = ranking.AddShown(name, users.GetMessages());
      } else {
        added = ranking.Add(std::string_view(), 0);
      }
      if (!added) {
        WriteWallLog(log, "Error: Not enough memory for the top table");
        break;
      }
    }
    users.Close();
  }
  ranking.Place(static_cast<std::size_t>(userCount), call.TopNames, call.TopCounts);
}
