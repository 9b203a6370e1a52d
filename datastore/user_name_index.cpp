#include "datastore/user_name_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "base/file_names.h"
#include "datastore/data_store_lock.h"

namespace {

// FNV-1a of the name with a-z made capitals, every other byte as it is.
std::uint64_t KeyOf(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    hash = (hash ^ (byte >= 'a' && byte <= 'z' ? byte - 0x20u : byte)) * 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

std::int32_t UserNameIndex::FindOrAddUser(const char* name, const char* handle,
                                          std::uint16_t messages) {
  DataStoreLock lock(m_Users.FileName());
  const std::size_t length = name ? std::strlen(name) : 0;
  if (length == 0 || length > static_cast<std::size_t>(UserFile::kMaxName)) {
    m_Current = false;
    return m_Users.FindOrAddUser(name, handle, messages);
  }
  if (!m_LookedUp) {
    // A run of one lookup costs one search and no table.
    m_LookedUp = true;
    return m_Users.FindOrAddUser(name, handle, messages);
  }
  if (!StillCurrent())
    return Rebuild(name, handle, messages);
  const std::uint64_t key = KeyOf(std::string_view(name, length));
  const std::int32_t known = Known(key);
  if (!Confirm(known, name))
    return Rebuild(name, handle, messages);
  if (known >= 0)
    return known;
  const std::int32_t added = m_Users.AddUser(name, handle, messages);
  if (added != m_Count) {
    m_Current = false;  // not added, or not where the table expected it
    return added;
  }
  m_Added.emplace(key, added);
  m_Count = added + 1;
  Settle();
  return added;
}

void UserNameIndex::KeepAfterOwnWrites() {
  if (!m_Current)
    return;
  if (DataStoreLock::Depth(m_Users.FileName()) > 0)
    Settle();
  else
    m_Current = false;
}

bool UserNameIndex::StillCurrent() {
  return m_Current && m_Watch.Unchanged() && m_Users.CurrentVersion() == m_Version;
}

std::int32_t UserNameIndex::Known(std::uint64_t key) const {
  const auto at =
      std::lower_bound(m_Read.begin(), m_Read.end(), Entry{key, 0},
                       [](const Entry& a, const Entry& b) { return a.first < b.first; });
  if (at != m_Read.end() && at->first == key)
    return at->second;
  const auto added = m_Added.find(key);
  return added == m_Added.end() ? -1 : added->second;
}

// Reads the header, as FindOrAddUser does first, and the record at index (none when -1), as its
// search leaves it in the buffer: true when the header counts the users the table covers and the
// record reads and carries name.
bool UserNameIndex::Confirm(std::int32_t index, const char* name) {
  if (m_Users.IsOpen())
    m_Users.Close();
  bool agrees = m_Users.Open(RecordFile::kReadMode) && m_Users.RereadHeader() &&
                m_Users.GetUserCount() == m_Count;
  if (agrees && index >= 0)
    agrees = m_Users.ReadUser(index) &&
             EqualsIgnoringAsciiCase(std::string(m_Users.Current().Name()), name);
  m_Users.Close();
  return agrees;
}

// FindOrAddUser, making the table from the records its search reads. The table is taken only when
// the search read every record the header counts.
std::int32_t UserNameIndex::Rebuild(const char* name, const char* handle, std::uint16_t messages) {
  m_Current = false;
  std::vector<Entry>().swap(m_Read);
  m_Added.clear();
  // Watched before the search, so that no change after it goes unreported.
  if (!m_Watch.Start(ResolveFileName(m_Users.FileName())))
    return m_Users.FindOrAddUser(name, handle, messages);
  // Room for every record the file holds and one added: a header's count may claim any number.
  std::vector<Entry> entries;
  const std::int64_t size = m_Users.CurrentVersion().size;
  const std::size_t room = static_cast<std::size_t>(
      std::max<std::int64_t>(0, (size - UserFile::kHeaderSize) / UserFile::kRecordSize) + 1);
  try {
    entries.reserve(room);
  } catch (const std::bad_alloc&) {
    return m_Users.FindOrAddUser(name, handle, messages);
  }
  std::int32_t read = 0;
  const std::int32_t index = m_Users.FindOrAddUser(
      name, handle, messages, [this, &entries, room, &read](const UserFile::RecordBlock& block) {
        for (std::int32_t r = 0; r < block.count && entries.size() < room; ++r) {
          const std::uint8_t* record = block.Record(r);
          const std::string_view stored = UserRecordView(record).Name();
          if (!stored.empty() && m_Users.IsValidRecord(record))
            entries.emplace_back(KeyOf(stored), block.first + r);
        }
        read = block.first + block.count;
        return true;
      });
  const std::int32_t count = m_Users.GetUserCount();
  const bool added = index >= read;  // what the search found lies within what it read
  // A file that grew beyond its size of before the search (no other writer holds the lock, but
  // the table would not hold it) is searched again next time.
  const bool whole = entries.size() < room;
  if (index < 0 || !whole || (added ? index != read || count != read + 1 : count != read))
    return index;
  if (added)
    entries.emplace_back(KeyOf(m_Users.Current().Name()), index);
  // By hash, then index: the first of each hash is the first record of its name.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                entries.end());
  m_Read = std::move(entries);
  m_Count = count;
  Settle();
  return index;
}

// Under the lock, after this run's own step: what the file is now is what the table stands for.
void UserNameIndex::Settle() {
  m_Watch.Unchanged();
  m_Version = m_Users.CurrentVersion();
  m_Current = true;
}
