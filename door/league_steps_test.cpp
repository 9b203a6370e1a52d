#include "door/league_steps.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::DataFile;

// A oneliner from Alpha (league slot 0) on the wall of the BBS in slot 1, by the writer at
// index 2.
LeagueOneliner OnTheWall() {
  LeagueOneliner oneliner;
  oneliner.text = "Hello from London";
  oneliner.colour = 12;
  oneliner.writer = "Ann Writer";
  oneliner.bbs = 1;
  oneliner.date = DosDate{1996, 7, 3};
  oneliner.time = DosTime{5, 21, 44, 9};
  return oneliner;
}

TEST(WallLeagueStore, RefusesOnlyTheSameOnelinerAgain) {
  struct Case {
    const char* name;
    void (*change)(LeagueOneliner&);
    LeagueStoreResult result;
  };
  const Case cases[] = {
      {"the same", [](LeagueOneliner&) {}, LeagueStoreResult::AlreadyOnWall},
      // The colour is not part of what makes a oneliner the same.
      {"another colour", [](LeagueOneliner& o) { o.colour = 3; }, LeagueStoreResult::AlreadyOnWall},
      {"another text", [](LeagueOneliner& o) { o.text += "!"; }, LeagueStoreResult::Stored},
      {"another writer", [](LeagueOneliner& o) { o.writer = "Bob"; }, LeagueStoreResult::Stored},
      {"another BBS", [](LeagueOneliner& o) { o.bbs = 2; }, LeagueStoreResult::Stored},
      {"another day", [](LeagueOneliner& o) { o.date.day = 8; }, LeagueStoreResult::Stored},
      {"another hundredth", [](LeagueOneliner& o) { o.time.hundredths = 45; },
       LeagueStoreResult::Stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScratchDir dir;
    const LeagueOneliner stored = OnTheWall();
    DataFile wall;
    wall.TotalMessages(0, 1).Slot(0, stored.text, stored.colour, 2, stored.bbs, {1996, 7, 3},
                                  {21, 5, 9, 44});
    ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", wall.bytes()));
    ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", testkit::UserFile({{"Quillboard", "Quillboard"},
                                                                 {"Bob", "Bob"},
                                                                 {"Ann Writer", "Ann Writer"}})));
    DoorCall call(dir.Path().string());
    ASSERT_TRUE(call.OnelinerDataFile.Initialise());
    ASSERT_TRUE(call.UserDataFile.Initialise());

    LeagueOneliner arrived = OnTheWall();
    c.change(arrived);
    EXPECT_EQ(WallLeagueStore(call, nullptr)(arrived), c.result);
    const DataFile after(dir.ReadFile("QuilData.Dbf"));
    EXPECT_EQ(after.TotalMessages(0), c.result == LeagueStoreResult::Stored ? 2 : 1);
  }
}

}  // namespace

// One store for a whole collection: each writer is found (the first of its name, the case of
// the letters aside) or added once, also when another node adds or renames users between two
// packets.
TEST(WallLeagueStore, FindsEachWriterAcrossPacketsWhateverOtherNodesChange) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", DataFile().bytes()));
  ASSERT_TRUE(dir.WriteFile(
      "QuilUser.Dbf",
      testkit::UserFile({{"Quillboard", "Quillboard"}, {"Bob", "Bob"}, {"BOB", "BOB"}})));
  DoorCall call(dir.Path().string());
  ASSERT_TRUE(call.OnelinerDataFile.Initialise());
  ASSERT_TRUE(call.UserDataFile.Initialise());
  const LeagueStore store = WallLeagueStore(call, nullptr);
  UserFile otherNode(dir.File("QuilUser.Dbf").c_str(), 0);
  ASSERT_TRUE(otherNode.Initialise());
  std::map<std::string, std::int32_t> writerOf;
  auto arrive = [&](const std::string& text, const std::string& writer) {
    LeagueOneliner oneliner = OnTheWall();
    oneliner.text = text;
    oneliner.writer = writer;
    ASSERT_EQ(store(oneliner), LeagueStoreResult::Stored) << text;
    const DataFile wall(dir.ReadFile("QuilData.Dbf"));
    for (int slot = 0; slot < wall.TotalMessages(0); ++slot)
      writerOf[wall.Text(slot)] = wall.Writer(slot);
  };

  arrive("one", "Ann Writer");
  arrive("two", "ANN WRITER");
  arrive("three", "bob");
  ASSERT_EQ(otherNode.FindOrAddUser("Carol", nullptr, 0), 4);
  arrive("four", "carol");
  // Another node renames Bob in place: the other BOB is found from then on.
  ASSERT_TRUE(otherNode.Open(RecordFile::kReadWriteMode));
  ASSERT_TRUE(otherNode.ReadUser(1));
  otherNode.Current().SetName("Dave");
  ASSERT_TRUE(otherNode.WriteUser(1));
  otherNode.Close();
  arrive("five", "Bob");
  arrive("six", "dave");

  EXPECT_EQ(writerOf,
            (std::map<std::string, std::int32_t>{
                {"one", 3}, {"two", 3}, {"three", 1}, {"four", 4}, {"five", 2}, {"six", 1}}));
  const std::string users = dir.ReadFile("QuilUser.Dbf");
  EXPECT_EQ(testkit::UserCount(users), 5);
  EXPECT_EQ(testkit::ReadUser(users, 3).messages, 2);
  EXPECT_EQ(testkit::ReadUser(users, 1).messages, 2);
}
