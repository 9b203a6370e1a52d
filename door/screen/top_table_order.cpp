#include "door/screen/top_table_order.h"

#include <algorithm>
#include <numeric>

void RankTopWriters(const std::vector<TopWriter>& writers, std::size_t slots,
                    std::vector<NameEntry>& names, std::vector<std::uint16_t>& counts) {
  std::vector<std::uint32_t> order;
  order.reserve(writers.size());
  for (std::uint32_t i = 0; i < writers.size(); ++i) {
    if (writers[i].name[0] != '\0' || writers[i].count > 0) {
      order.push_back(i);
    }
  }
  // A counting sort on the 16-bit count, most first: stable, and linear in the number of users.
  std::vector<std::uint32_t> start(65537, 0);
  for (std::uint32_t i : order) {
    ++start[65535 - writers[i].count + 1];
  }
  for (std::size_t k = 1; k < start.size(); ++k) {
    start[k] += start[k - 1];
  }
  std::vector<std::uint32_t> sorted(order.size());
  for (std::uint32_t i : order) {
    sorted[start[65535 - writers[i].count]++] = i;
  }
  order.swap(sorted);
  const std::size_t filled = std::min({order.size(), slots, names.size(), counts.size()});
  for (std::size_t j = 0; j < filled; ++j) {
    names[j] = writers[order[j]].name;
    counts[j] = writers[order[j]].count;
  }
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
