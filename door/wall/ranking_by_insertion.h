#pragma once
// For tests and benchmarks only: the top-writers ranking as a direct insertion, user after
// user. At the first entry whose count is below the user's, the rest moves down one place (the
// last entry drops off) and the user goes in; else at the first entry without a name. O(n^2);
// the reference that RankTopWriters is checked and measured against.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "door/wall/top_writers.h"

inline void RankTopWritersByInsertion(const std::vector<TopWriter>& writers, std::size_t slots,
                                      std::vector<NameEntry>& names,
                                      std::vector<std::uint16_t>& counts) {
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
