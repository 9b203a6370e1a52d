#pragma once
// For tests and benchmarks only: the top-writers ranking as a direct insertion, user after
// user. At the first entry whose count is below the user's, the rest moves down one place (the
// last entry drops off) and the user goes in; else at the first entry without a name. O(n^2);
// the reference that RankTopWriters is checked and measured against.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "door/wall/top_writers.h"
#include "tests/support/data_file_bytes.h"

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

// The insertion over a user file's bytes as the door reads them: every record up to the last the
// file holds, a damaged one as empty with no count, the door's own left out, each under its
// Handle when handles is on and the Handle is not empty, else its Name (as stored, control bytes
// and all). Every entry of the result, in ranked order.
inline std::vector<std::pair<std::string, std::uint16_t>> RankUserFileByInsertion(
    const testkit::Bytes& file, std::int32_t doorUser, bool handles) {
  std::vector<TopWriter> writers;
  const std::int64_t records =
      file.size() < testkit::kUserHeaderSize
          ? 0
          : static_cast<std::int64_t>((file.size() - testkit::kUserHeaderSize) /
                                      testkit::kUserRecordSize);
  const std::int64_t held = std::min<std::int64_t>(testkit::UserCount(file), records);
  for (std::int32_t i = 0; i < held; ++i) {
    const testkit::StoredUser user = testkit::ReadUser(file, i);
    if (i == doorUser) {
      continue;
    }
    TopWriter writer;
    if (user.crcOk) {
      const std::string& name = handles && !user.handle.empty() ? user.handle : user.name;
      std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kNameEntrySize - 1),
                  writer.name.begin());
      writer.count = user.messages;
    }
    writers.push_back(writer);
  }
  std::vector<NameEntry> names(writers.size());
  std::vector<std::uint16_t> counts(writers.size(), 0);
  RankTopWritersByInsertion(writers, writers.size(), names, counts);
  std::vector<std::pair<std::string, std::uint16_t>> ranking;
  for (std::size_t i = 0; i < writers.size(); ++i) {
    ranking.emplace_back(names[i].data(), counts[i]);
  }
  return ranking;
}
