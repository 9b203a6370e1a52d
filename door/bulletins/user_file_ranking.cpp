#include "door/bulletins/user_file_ranking.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "door/wall/top_writers.h"

namespace {

// A writer held until the pass is over: its name (at most 40 bytes) lies in the run of all
// writers' names. Eight bytes, since every user may be a writer.
struct Writer {
  std::uint32_t start;
  std::uint16_t count;
  std::uint8_t length;
};
static_assert(UserFile::kMaxName <= 255);

// False when memory ran out; the writer is then not held at all.
bool Hold(std::vector<Writer>& writers, std::string& names, std::uint16_t count,
          std::string_view name) {
  if (names.size() + name.size() > std::numeric_limits<std::uint32_t>::max())
    return false;
  const Writer writer{static_cast<std::uint32_t>(names.size()), count,
                      static_cast<std::uint8_t>(name.size())};
  try {
    names.append(name);
  } catch (const std::exception&) {
    return false;
  }
  try {
    writers.push_back(writer);
    return true;
  } catch (const std::exception&) {
    names.resize(writer.start);
    return false;
  }
}

// Most oneliners first, equal counts in the order held: a counting sort on the count's low byte,
// then on its high byte, each pass stable, which is much faster than comparing the thousands of
// writers. Without memory for its second array, a stable sort in place.
void Rank(std::vector<Writer>& writers) {
  std::vector<Writer> other;
  try {
    other.resize(writers.size());
  } catch (const std::exception&) {
    std::stable_sort(writers.begin(), writers.end(),
                     [](const Writer& a, const Writer& b) { return a.count > b.count; });
    return;
  }
  for (const int shift : {0, 8}) {
    // Where the writers whose byte is 255 - k go, for each k: the highest byte first.
    std::size_t starts[257] = {};
    auto key = [shift](const Writer& w) { return 255 - ((w.count >> shift) & 0xFF); };
    for (const Writer& w : writers)
      ++starts[key(w) + 1];
    for (int k = 1; k <= 256; ++k)
      starts[k] += starts[k - 1];
    for (const Writer& w : writers)
      other[starts[key(w)]++] = w;
    writers.swap(other);
  }
}

}  // namespace

void UserFileRanking::ForEachEntry(const RankingVisitor& visit) {
  m_Complete = false;
  std::string names;
  std::vector<Writer> writers;
  bool fits = true;
  if (!m_Users.Open(RecordFile::kReadMode)) {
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
        fits = Hold(writers, names, count, name);
      }
    }
    return true;
  });
  m_Users.Close();
  Rank(writers);
  const std::string_view held(names);
  for (const Writer& writer : writers) {
    visit(RankingEntry{held.substr(writer.start, writer.length), writer.count});
  }
  m_Complete = fits;
}
