#include "door/bulletins/user_file_ranking.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_names.h"
#include "door/wall/top_writers.h"

namespace {

// A writer held until the pass is over: its record and its count, eight bytes whatever its name,
// since every user may be a writer. Its name is read back from the file when it is handed over.
struct Writer {
  std::uint32_t record;
  std::uint16_t count;
};
static_assert(sizeof(Writer) <= 8);

// Writers are named this many at a time, their records read in file order.
constexpr std::size_t kNamedAtOnce = 512;

// Room for a writer for every record the pass can meet (the header copy's count, no more than the
// file holds). Only the pages the writers fill take memory, and the held writers are never
// copied to a larger array; false when not even that could be had (the writers are then held as
// they come).
void MakeRoom(std::vector<Writer>& writers, const UserFile& users) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(ResolveFileName(users.FileName()), error);
  if (error || bytes < static_cast<std::uintmax_t>(UserFile::kHeaderSize))
    return;
  const std::uintmax_t inFile = (bytes - UserFile::kHeaderSize) / UserFile::kRecordSize;
  const std::uintmax_t counted =
      static_cast<std::uintmax_t>(std::max<std::int32_t>(users.GetUserCount(), 0));
  try {
    writers.reserve(static_cast<std::size_t>(std::min(inFile, counted)));
  } catch (const std::exception&) {
  }
}

// False when memory ran out; the writer is then not held.
bool Hold(std::vector<Writer>& writers, std::int32_t record, std::uint16_t count) {
  try {
    writers.push_back({static_cast<std::uint32_t>(record), count});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Most oneliners first, equal counts in file order. The writers were held in file order, so
// ordering by record among equal counts keeps that order, and the sort needs no second array.
void Rank(std::vector<Writer>& writers) {
  std::sort(writers.begin(), writers.end(), [](const Writer& a, const Writer& b) {
    return a.count != b.count ? a.count > b.count : a.record < b.record;
  });
}

// Hands writers over in their order, kNamedAtOnce at a time: the records of each group read back
// in file order for their names. False when a record could no longer be read (another program
// damaged it since the pass); that writer is left out.
bool NameAndVisit(UserFile& users, bool handles, const std::vector<Writer>& writers,
                  const RankingVisitor& visit) {
  bool whole = true;
  struct Slot {
    std::uint32_t record;
    std::uint16_t at;  // in the group
  };
  std::vector<Slot> order;
  std::vector<char> names(kNamedAtOnce * UserFile::kMaxName);
  std::vector<std::int16_t> lengths(kNamedAtOnce);  // -1: not read
  for (std::size_t first = 0; first < writers.size(); first += kNamedAtOnce) {
    const std::size_t count = std::min(kNamedAtOnce, writers.size() - first);
    order.clear();
    for (std::size_t i = 0; i < count; ++i)
      order.push_back({writers[first + i].record, static_cast<std::uint16_t>(i)});
    std::sort(order.begin(), order.end(),
              [](const Slot& a, const Slot& b) { return a.record < b.record; });
    for (const Slot& slot : order) {
      lengths[slot.at] = -1;
      if (!users.ReadUser(static_cast<std::int32_t>(slot.record)))
        continue;
      const std::string_view name = ListedName(users.Record(), handles);
      const std::size_t length = std::min<std::size_t>(name.size(), UserFile::kMaxName);
      std::copy_n(name.data(), length, names.data() + slot.at * UserFile::kMaxName);
      lengths[slot.at] = static_cast<std::int16_t>(length);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (lengths[i] < 0) {
        whole = false;
        continue;
      }
      visit(RankingEntry{std::string_view(names.data() + i * UserFile::kMaxName,
                                          static_cast<std::size_t>(lengths[i])),
                         writers[first + i].count});
    }
  }
  return whole;
}

}  // namespace

void UserFileRanking::ForEachEntry(const RankingVisitor& visit) {
  m_Complete = false;
  std::vector<Writer> writers;
  MakeRoom(writers, m_Users);
  bool fits = true;
  // Records are read back one at a time for the writers' names: straight from the file, not
  // through a buffer of many records.
  m_Users.SetBufferSize(UserFile::kRecordSize);
  if (!m_Users.Open(RecordFile::kReadMode)) {
    m_Users.SetBufferSize(FileStream::kBufferSize);
    return;
  }
  bool valid[UserFile::kMaxBlockRecords];
  m_Users.ScanRecords(0, [&](const UserFile::RecordBlock& block) {
    m_Users.CheckRecords(block, valid);
    for (std::int32_t r = 0; r < block.count; ++r) {
      const std::uint8_t* record = block.Record(r);
      const std::uint16_t count = UserRecordView(record).Messages();
      const std::string_view name = ListedName(record, m_Handles);
      // Neither bulletin lists a user without name and oneliners, which is what a damaged record
      // reads as.
      if (block.first + r == m_DoorUser || (count == 0 && name.empty()) || !valid[r]) {
        continue;
      }
      if (count == 0) {
        visit(RankingEntry{name, 0});
      } else if (fits) {
        fits = Hold(writers, block.first + r, count);
      }
    }
    return true;
  });
  Rank(writers);
  // The same open file as the pass, so a user file put in place meanwhile changes no index.
  const bool named = NameAndVisit(m_Users, m_Handles, writers, visit);
  m_Users.Close();
  m_Users.SetBufferSize(FileStream::kBufferSize);
  m_Complete = fits && named;
}
