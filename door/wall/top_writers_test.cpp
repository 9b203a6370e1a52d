#include "door/wall/top_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "door/call/call_buffers.h"
#include "door/wall/data_files_at_startup.h"
#include "door/wall/random_user_file_test_support.h"
#include "door/wall/ranking_by_insertion_test_support.h"
#include "door/wall/store_oneliner.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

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

using Rows = std::vector<std::pair<std::string, std::uint16_t>>;

// The first rows of the insertion over the file, names shown without control bytes.
Rows InsertionTable(const testkit::Bytes& file, std::int32_t doorUser, bool handles,
                    std::size_t rows) {
  Rows expected = RankUserFileByInsertion(file, doorUser, handles);
  expected.resize(rows);  // rows without a user are empty
  for (auto& [name, count] : expected) {
    for (char& c : name) {
      c = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
  }
  return expected;
}

class TopTableOfUserFile : public testing::Test {
 protected:
  Rows Table() const {
    Rows rows;
    for (std::size_t i = 0; i < m_Call.TopNames.size(); ++i) {
      rows.emplace_back(m_Call.TopNames[i].data(), m_Call.TopCounts[i]);
    }
    return rows;
  }
  testkit::Bytes UserFileNow() const { return m_Dir.ReadFile("QuilUser.Dbf"); }
  // A random user file in the door directory, a random table length and HANDLES.
  testkit::Bytes NewRound(std::mt19937& random, int users) {
    const testkit::Bytes file = RandomUserFile(random, users);
    EXPECT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", file));
    m_Call.Settings.TOPTABLELENGTH = static_cast<std::int16_t>(5 + random() % 56);
    m_Call.Settings.HANDLES = random() % 2 == 0;
    return file;
  }

  static constexpr DosDate kToday{2024, 5, 6};
  testkit::ScratchDir m_Dir;
  DoorCall m_Call{m_Dir.Path().string()};
  std::vector<std::string> m_Lines;
  const WallLog m_Log = [this](const std::string& line) { m_Lines.push_back(line); };
};

// The table of one pass over the file, on many random files, against the insertion.
TEST_F(TopTableOfUserFile, SameRowsAsTheInsertionOnRandomFiles) {
  std::mt19937 random(11);
  for (int round = 0; round < 150; ++round) {
    const int users = static_cast<int>(random() % (round % 5 == 0 ? 1500 : 40));
    const testkit::Bytes file = NewRound(random, users);
    m_Call.DoorUserIndex =
        users > 0 && random() % 2 == 0 ? static_cast<std::int32_t>(random() % users) : -1;
    UserFile& loaded = m_Call.UserDataFile;
    ASSERT_TRUE(loaded.Initialise());
    ASSERT_TRUE(loaded.Open(RecordFile::kReadMode));
    loaded.ReadHeader();
    loaded.Close();
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, m_Call.Settings.TOPTABLELENGTH, 20));
    BuildTopTable(m_Call, m_Log);
    ASSERT_EQ(Table(), InsertionTable(file, m_Call.DoorUserIndex, m_Call.Settings.HANDLES,
                                      static_cast<std::size_t>(m_Call.Settings.TOPTABLELENGTH)))
        << "round " << round;
  }
}

// Start-up ranks the table in the pass that finds or adds the caller: the door's record and
// the caller found or added, the caller's new handle in place. The table must be the one a pass
// over the file as start-up left it gives.
TEST_F(TopTableOfUserFile, StartupTableIsTheTableOfTheFileItLeaves) {
  std::mt19937 random(12);
  int held = 0;
  for (int round = 0; round < 150; ++round) {
    const int users = static_cast<int>(random() % (round % 5 == 0 ? 1500 : 30));
    const testkit::Bytes file = NewRound(random, users);
    std::string caller = "New Caller";
    if (users > 0 && random() % 3 != 0) {
      caller = testkit::ReadUser(file, static_cast<int>(random() % users)).name;
      if (random() % 2 == 0 && !caller.empty()) {
        caller[0] = static_cast<char>(caller[0] ^ 0x20);  // the other letter case, mostly
      }
    }
    const std::string alias = random() % 2 == 0 ? "" : "Alias " + std::to_string(round);
    ASSERT_TRUE(
        PrepareUserFile(m_Call, caller, alias, DosStamp{kToday, DosTime{1, 2, 3, 4}}, m_Log))
        << round;
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, m_Call.Settings.TOPTABLELENGTH, 20));
    const testkit::Bytes after = UserFileNow();
    if (users > 0 &&
        testkit::UserCount(file) * 114 + 87 == static_cast<std::int64_t>(file.size())) {
      // A whole file is ranked in the caller's pass.
      ASSERT_TRUE(m_Call.StartupTopTable.Held) << round;
    }
    held += m_Call.StartupTopTable.Held ? 1 : 0;
    BuildTopTable(m_Call, m_Log);
    ASSERT_EQ(Table(), InsertionTable(after, m_Call.DoorUserIndex, m_Call.Settings.HANDLES,
                                      static_cast<std::size_t>(m_Call.Settings.TOPTABLELENGTH)))
        << "round " << round << " caller " << caller;
  }
  EXPECT_GT(held, 100);
}

// What start-up ranked gives way to a change of the user file: one the call made (a league
// writer credited, a user added) or one another program made.
TEST_F(TopTableOfUserFile, StartupTableGivesWayToChangesOfTheFile) {
  std::vector<testkit::User> records = {{"Quillboard", ""},
                                        {"Ann", "", testkit::kNewUserRights, 3},
                                        {"Bob", "", testkit::kNewUserRights, 2}};
  struct Case {
    const char* what;
    std::function<void(DoorCall&, testkit::ScratchDir&)> change;
    Rows top;
  };
  const Case cases[] = {
      {"no change", [](DoorCall&, testkit::ScratchDir&) {}, {{"Ann", 3}, {"Bob", 2}, {"Cy", 0}}},
      {"Bob credited",
       [this](DoorCall& call, testkit::ScratchDir&) {
         for (int i = 0; i < 2; ++i) {
           ASSERT_TRUE(CreditWriter(call, 2, kToday, DosTime{}, m_Log));
         }
       },
       {{"Bob", 4}, {"Ann", 3}, {"Cy", 0}}},
      {"a league writer added",
       [](DoorCall& call, testkit::ScratchDir&) {
         ASSERT_EQ(call.UserDataFile.FindOrAddUser("Dee", nullptr, 9), 4);
       },
       {{"Dee", 9}, {"Ann", 3}, {"Bob", 2}}},
      {"the file rewritten by another program",
       [&records](DoorCall&, testkit::ScratchDir& dir) {
         std::vector<testkit::User> other = records;
         other[2].messages = 7;
         other.push_back({"Cy", ""});
         other.push_back({"Eve", "", testkit::kNewUserRights, 8});  // past the call's count
         ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", testkit::UserFile(other)));
       },
       {{"Bob", 7}, {"Ann", 3}, {"Cy", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", testkit::UserFile(records)));
    m_Call.Settings.TOPTABLELENGTH = 3;
    ASSERT_TRUE(PrepareUserFile(m_Call, "Cy", "", DosStamp{kToday, DosTime{}}, m_Log));
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, 3, 20));
    ASSERT_TRUE(m_Call.StartupTopTable.Held);
    c.change(m_Call, m_Dir);
    BuildTopTable(m_Call, m_Log);
    EXPECT_EQ(Table(), c.top);
    EXPECT_FALSE(m_Call.StartupTopTable.Held);  // taken or dropped, once
  }
}

}  // namespace
