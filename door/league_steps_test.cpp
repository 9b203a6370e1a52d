#include "door/league_steps.h"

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
