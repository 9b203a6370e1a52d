#include "door/screen/top_table_order.h"

#include <algorithm>
#include <cstddef>

void RankTopWritersInPlace(std::size_t users, std::size_t slots, std::vector<NameEntry>& names,
                           std::vector<std::uint16_t>& counts) {
  const std::size_t n = std::min({users, names.size(), counts.size()});
  // A counting sort on the 16-bit count, most first: stable, and linear in the number of users.
  // Users without a name and without oneliners are left out.
  std::vector<std::uint32_t> start(65537, 0);
  std::size_t keptUsers = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (names[i][0] != '\0' || counts[i] > 0) {
      ++start[65535 - counts[i] + 1];
      ++keptUsers;
    }
  }
  for (std::size_t k = 1; k < start.size(); ++k) {
    start[k] += start[k - 1];
  }
  // source[j]: the user that goes to entry j; the users left out take the entries after the
  // kept ones, which are cleared below.
  std::vector<std::uint32_t> source(n);
  std::size_t leftOut = keptUsers;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (names[i][0] != '\0' || counts[i] > 0) {
      source[start[65535 - counts[i]]++] = i;
    } else {
      source[leftOut++] = i;
    }
  }
  // Moves every entry to its place one cycle of the permutation at a time; a done entry is
  // marked by pointing at itself.
  for (std::size_t first = 0; first < n; ++first) {
    if (source[first] == first) {
      continue;
    }
    const NameEntry name = names[first];
    const std::uint16_t count = counts[first];
    std::size_t j = first;
    while (source[j] != first) {
      const std::size_t from = source[j];
      names[j] = names[from];
      counts[j] = counts[from];
      source[j] = static_cast<std::uint32_t>(j);
      j = from;
    }
    names[j] = name;
    counts[j] = count;
    source[j] = static_cast<std::uint32_t>(j);
  }
  const std::size_t kept = std::min(keptUsers, slots);
  std::fill(names.begin() + static_cast<std::ptrdiff_t>(kept),
            names.begin() + static_cast<std::ptrdiff_t>(n), NameEntry{});
  std::fill(counts.begin() + static_cast<std::ptrdiff_t>(kept),
            counts.begin() + static_cast<std::ptrdiff_t>(n), 0);
}

void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) {
  std::vector<NameEntry> rankedNames(writers.size());
  std::vector<std::uint16_t> rankedCounts(writers.size());
  for (std::size_t i = 0; i < writers.size(); ++i) {
    rankedNames[i] = writers[i].name;
    rankedCounts[i] = writers[i].count;
  }
  RankTopWritersInPlace(writers.size(), slots, rankedNames, rankedCounts);
  const std::size_t filled = std::min({writers.size(), slots, names.size(), counts.size()});
  std::copy_n(rankedNames.begin(), filled, names.begin());
  std::copy_n(rankedCounts.begin(), filled, counts.begin());
}

void RankTopWritersByInsertion(const std::vector<TopWriter>& writers, std::size_t slots,
                               std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) {
  const std::size_t u = std::min({slots, names.size(), counts.size()});
  for (const TopWriter& writer : writers) {
    for (std::size_t j = 0; j < u; ++j) {
      if (counts[j] < writer.count) {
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
