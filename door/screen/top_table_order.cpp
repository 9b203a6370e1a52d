/*
 * Ranks users by count into two parallel tables of names and counts. A TopWriterRanking takes the
 * users in file order, packing their names end to end into one character buffer with a length and
 * a count for each. Place then sorts them and writes the finished entries, so it comes after the
 * last user is added. RankTopWriters runs these steps over a ready list, while
 * RankTopWritersByInsertion works directly in the tables by shifting entries.
 */
#include "door/screen/top_table_order.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>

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

char Shown(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b < 0x20 || b == 0x7F) ? ' ' : c;
}

}  // namespace

// The 16 characters a name are only a starting size, since Append enlarges m_Chars when it runs
// out.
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
  // One byte less than an entry, so Place has room for a closing zero.
  const std::size_t length = std::min<std::size_t>(name.size(), kNameEntrySize - 1);
  try {
    // Grown by hand so that the characters go straight in, without a size check for each.
    if (m_Chars.size() - m_Used < length)
      m_Chars.resize(std::max(2 * m_Chars.size(), m_Used + 4096));
    // Taken after the resize, which may move the buffer.
    char* to = m_Chars.data() + m_Used;
    if (shown) {
      for (std::size_t i = 0; i < length; ++i)
        to[i] = Shown(name[i]);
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
      // Counted one index further on, so that after the running sum start[65535 - c] is the number
      // of kept users with a count above c, the first place for c. With counts 7, 3, 3 the 7 goes
      // to place 0 and the 3s to 1 and 2. A count of 0 uses index 65536, hence the 65537 elements.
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
      // The increment gives the next user with an equal count the following place, which keeps
      // file order.
      const std::size_t to = start[65535 - m_Counts[i]]++;
      if (to < kept) {
        NameEntry& entry = names[to];
        if (length > 0)
          std::memcpy(entry.data(), chars, length);
        std::memset(entry.data() + length, 0, kNameEntrySize - length);
        counts[to] = m_Counts[i];
      }
    }
    // Needed for users ranked beyond kept too, or later names would be read from the wrong offset.
    chars += length;
  }
  // Clears what an earlier, longer ranking left behind the last kept entry.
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

void RankTopWritersByInsertion(const std::vector<TopWriter>& writers, std::size_t slots,
                               std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) {
  const std::size_t u = std::min({slots, names.size(), counts.size()});
  for (const TopWriter& writer : writers) {
    for (std::size_t j = 0; j < u; ++j) {
      // Strictly less, so a later user with an equal count stays behind.
      if (counts[j] < writer.count) {
        // Runs from the end, so each entry is copied before it is overwritten.
        for (std::size_t k = u - 1; k > j; --k) {
          names[k] = names[k - 1];
          counts[k] = counts[k - 1];
        }
        names[j] = writer.name;
        counts[j] = writer.count;
        break;
      }
      if (names[j][0] == '\0') {
        names[j] = writer.name;
        counts[j] = writer.count;
        break;
      }
    }
  }
}
