#include "door/wall/top_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "door/wall/ranking_by_insertion.h"

namespace {

TopWriter Writer(const std::string& name, std::uint16_t count) {
  TopWriter writer;
  std::memcpy(writer.name.data(), name.data(), std::min<std::size_t>(name.size(), 40));
  writer.count = count;
  return writer;
}

struct Table {
  std::vector<NameEntry> names;
  std::vector<std::uint16_t> counts;
  explicit Table(std::size_t size) : names(size), counts(size, 0) {}
  std::string Name(std::size_t i) const { return names[i].data(); }
};

TEST(TopTableOrder, MostFirstEqualCountsInFileOrderNoneLast) {
  const std::vector<TopWriter> writers = {Writer("Ann", 0), Writer("Bob", 5), Writer("Cy", 2),
                                          Writer("Di", 5),  Writer("Ed", 0),  Writer("Flo", 9)};
  Table table(8);
  RankTopWriters(writers, 7, table.names, table.counts);
  const char* names[] = {"Flo", "Bob", "Di", "Cy", "Ann", "Ed", "", ""};
  const std::uint16_t counts[] = {9, 5, 5, 2, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(table.Name(i), names[i]) << i;
    EXPECT_EQ(table.counts[i], counts[i]) << i;
  }
}

// The ranking against the insertion it replaces, on random user files: few distinct counts
// (many ties), unreadable records (empty name, no count), more users than slots.
TEST(TopTableOrder, SameAsInsertionOnRandomInputs) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    const std::size_t users = random() % 60;
    const std::size_t slots = round % 7 == 0 ? users / 2 : users + 1;
    const int spread = 1 + static_cast<int>(random() % 8);
    std::vector<TopWriter> writers;
    for (std::size_t i = 0; i < users; ++i) {
      if (random() % 9 == 0) {
        writers.push_back(TopWriter{});
      } else {
        const auto count = static_cast<std::uint16_t>(
            random() % 4 == 0 ? 0 : (random() % spread) * (round % 3 == 0 ? 9000 : 1));
        writers.push_back(Writer("u" + std::to_string(i), count));
      }
    }
    const std::size_t size = std::max<std::size_t>(slots, 10);
    Table fast(size);
    Table direct(size);
    RankTopWriters(writers, slots, fast.names, fast.counts);
    RankTopWritersByInsertion(writers, slots, direct.names, direct.counts);
    ASSERT_EQ(fast.counts, direct.counts) << "round " << round;
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(fast.Name(i), direct.Name(i)) << "round " << round << " entry " << i;
    }
  }
}

// The insertion takes an entry without a name for a free one: a nameless user with oneliners
// is overwritten by the next user and the table falls out of order. The ranking keeps it.
TEST(TopTableOrder, NamelessWriterKeepsItsPlace) {
  const std::vector<TopWriter> writers = {Writer("Ann", 3), Writer("", 5), Writer("Bob", 1)};
  Table direct(4);
  RankTopWritersByInsertion(writers, 4, direct.names, direct.counts);
  // The fault: Bob (1) above Ann (3), the nameless 5 gone.
  EXPECT_EQ(direct.Name(0), "Bob");
  EXPECT_EQ(direct.counts, (std::vector<std::uint16_t>{1, 3, 0, 0}));

  Table fast(4);
  RankTopWriters(writers, 4, fast.names, fast.counts);
  EXPECT_EQ(fast.counts, (std::vector<std::uint16_t>{5, 3, 1, 0}));
  EXPECT_EQ(fast.Name(0), "");
  EXPECT_EQ(fast.Name(1), "Ann");
  EXPECT_EQ(fast.Name(2), "Bob");
}

}  // namespace
