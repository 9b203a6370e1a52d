#include "door/wall/league_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "datastore/data_store_lock.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::DataFile;

// A oneliner from Alpha (league slot 0) on the wall of the BBS in slot 1, by Ann Writer.
LeagueArrival OnTheWall() {
  LeagueArrival arrival;
  arrival.text = "Hello from London";
  arrival.colour = 12;
  arrival.writer = "Ann Writer";
  arrival.bbs = 1;
  arrival.date = DosDate{1996, 7, 3};
  arrival.time = DosTime{5, 21, 44, 9};
  return arrival;
}

class LeagueStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", DataFile().bytes()));
    ASSERT_TRUE(m_Dir.WriteFile("QuilUser.Dbf", testkit::UserFile({{"Quillboard", "Quillboard"},
                                                                   {"Bob", "Bob"},
                                                                   {"Ann Writer", "Ann Writer"}})));
  }
  std::vector<LeagueArrivalOutcome> Store(const std::vector<LeagueArrival>& arrivals) {
    DoorCall call(m_Dir.Path().string());
    EXPECT_TRUE(call.OnelinerDataFile.Initialise());
    EXPECT_TRUE(call.UserDataFile.Initialise());
    UserNameIndex writers(call.UserDataFile);
    return StoreLeagueArrivals(call, writers, arrivals);
  }
  DataFile Wall() const { return DataFile(m_Dir.ReadFile("QuilData.Dbf")); }
  testkit::StoredUser User(int index) const {
    return testkit::ReadUser(m_Dir.ReadFile("QuilUser.Dbf"), index);
  }

  testkit::ScratchDir m_Dir;
};

TEST_F(LeagueStoreTest, RefusesOnlyTheSameOnelinerAgain) {
  struct Case {
    const char* name;
    void (*change)(LeagueArrival&);
    LeagueArrivalResult result;
  };
  const Case cases[] = {
      {"the same", [](LeagueArrival&) {}, LeagueArrivalResult::AlreadyOnWall},
      // The colour is not part of what makes a oneliner the same.
      {"another colour", [](LeagueArrival& o) { o.colour = 3; },
       LeagueArrivalResult::AlreadyOnWall},
      {"another text", [](LeagueArrival& o) { o.text += "!"; }, LeagueArrivalResult::Stored},
      {"another writer", [](LeagueArrival& o) { o.writer = "Bob"; }, LeagueArrivalResult::Stored},
      {"another BBS", [](LeagueArrival& o) { o.bbs = 2; }, LeagueArrivalResult::Stored},
      {"another day", [](LeagueArrival& o) { o.date.day = 8; }, LeagueArrivalResult::Stored},
      {"another hundredth", [](LeagueArrival& o) { o.time.hundredths = 45; },
       LeagueArrivalResult::Stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LeagueArrival stored = OnTheWall();
    DataFile wall;
    wall.TotalMessages(0, 1).Slot(0, stored.text, stored.colour, 2, stored.bbs, {1996, 7, 3},
                                  {21, 5, 9, 44});
    ASSERT_TRUE(m_Dir.WriteFile("QuilData.Dbf", wall.bytes()));
    LeagueArrival arrived = OnTheWall();
    c.change(arrived);
    const auto outcomes = Store({arrived});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, c.result);
    EXPECT_EQ(Wall().TotalMessages(0), c.result == LeagueArrivalResult::Stored ? 2 : 1);
  }
}

// One batch, one step: each writer is found (the first of its name, the case of the letters
// aside) or added once and credited for all of their oneliners with the stamps of the last; a
// oneliner that an earlier one of the batch put on the wall is refused; the carriers of the
// stored ones go with the commit, that of the refused one stays for the caller.
TEST_F(LeagueStoreTest, BatchStoresCreditsAndRemovesCarriersTogether) {
  std::vector<LeagueArrival> arrivals;
  auto add = [&](const std::string& text, const std::string& writer, std::uint8_t hour) {
    LeagueArrival a = OnTheWall();
    a.text = text;
    a.writer = writer;
    a.time.hour = hour;
    a.carrier = m_Dir.File(text + ".claim");
    EXPECT_TRUE(m_Dir.WriteFile(text + ".claim", "claimed"));
    arrivals.push_back(a);
  };
  add("one", "Ann Writer", 1);
  add("two", "ANN WRITER", 2);
  add("three", "bob", 3);
  add("four", "Carol", 4);
  add("one", "ann writer", 1);  // the first one again

  const auto outcomes = Store(arrivals);
  ASSERT_EQ(outcomes.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(outcomes[i].result, LeagueArrivalResult::Stored) << i;
    EXPECT_EQ(outcomes[i].lines,
              (std::vector<std::string>{"Oneliner written to database", "User record updated"}));
  }
  EXPECT_EQ(outcomes[4].result, LeagueArrivalResult::AlreadyOnWall);
  EXPECT_TRUE(outcomes[4].lines.empty());

  const DataFile wall = Wall();
  EXPECT_EQ(wall.TotalMessages(0), 4);
  EXPECT_EQ(wall.TotalPackets(0), 4);
  EXPECT_EQ(wall.TotalMessages(1), 4);
  EXPECT_EQ(wall.ResetMessages(0), 0);
  std::map<std::string, std::int32_t> writerOf;
  for (int slot = 0; slot < 4; ++slot)
    writerOf[wall.Text(slot)] = wall.Writer(slot);
  EXPECT_EQ(writerOf, (std::map<std::string, std::int32_t>{
                          {"one", 2}, {"two", 2}, {"three", 1}, {"four", 3}}));
  const std::string users = m_Dir.ReadFile("QuilUser.Dbf");
  EXPECT_EQ(testkit::UserCount(users), 4);
  EXPECT_EQ(User(2).messages, 2);
  EXPECT_EQ(User(2).lastWriteTime.hour, 2);
  EXPECT_TRUE(User(2).crcOk);
  EXPECT_EQ(User(1).messages, 1);
  EXPECT_EQ(User(3).name, "Carol");
  EXPECT_EQ(User(3).messages, 1);
  for (const char* gone : {"one", "two", "three", "four"})
    EXPECT_FALSE(m_Dir.Exists(std::string(gone) + ".claim")) << gone;
  EXPECT_EQ(m_Dir.ReadFile(kLockFileName), "");
}

// A wall whose new image cannot be staged (a folder stands at the staged name) stores nothing,
// credits nobody and removes no carrier.
TEST_F(LeagueStoreTest, FailedCommitStoresNothingAndKeepsTheCarriers) {
  const std::string usersBefore = m_Dir.ReadFile("QuilUser.Dbf");
  ASSERT_EQ(::mkdir(m_Dir.File("QuilData.Stp").c_str(), 0755), 0);
  ASSERT_TRUE(m_Dir.WriteFile("QuilData.Stp/keep", "x"));
  ASSERT_TRUE(m_Dir.WriteFile("12.claim.1", "claimed"));
  LeagueArrival a = OnTheWall();
  a.writer = "Bob";
  a.carrier = m_Dir.File("12.claim.1");
  const auto outcomes = Store({a});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, LeagueArrivalResult::NotStored);
  EXPECT_TRUE(outcomes[0].lines.empty());
  EXPECT_EQ(Wall().TotalMessages(0), 0);
  EXPECT_EQ(m_Dir.ReadFile("QuilUser.Dbf"), usersBefore);
  EXPECT_TRUE(m_Dir.Exists("12.claim.1"));
}

}  // namespace
