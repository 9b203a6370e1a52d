#include "door/call/door_call.h"

#include <gtest/gtest.h>

#include "door/call/call_buffers.h"
#include "door/config/random.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// The top table holds the TOPTABLELENGTH rows on show, however many users there are.
TEST(CallBuffers, TopTableReservedZeroedAndReleased) {
  DoorCall call("");
  ASSERT_TRUE(ReserveTopTableBuffers(call, 10, 20));
  EXPECT_EQ(call.TopCounts.size(), 10u);
  EXPECT_EQ(call.TopNames.size(), 10u);
  EXPECT_EQ(call.WallWriters.size(), 20u);
  ASSERT_TRUE(ReserveTopTableBuffers(call, 12, 50));
  EXPECT_EQ(call.TopNames.size(), 12u);
  EXPECT_EQ(call.TopCounts.size(), 12u);
  for (const NameEntry& name : call.TopNames) {
    ASSERT_EQ(name[0], '\0');
  }

  ReleaseDoorBuffers(call);
  EXPECT_TRUE(call.TopNames.empty());
  EXPECT_TRUE(call.TopCounts.empty());
  EXPECT_TRUE(call.WallWriters.empty());
}

// A call begins at the start-of-call values, whatever an earlier call in the process did.
TEST(DoorCall, StartsAtTheStartOfCallValues) {
  DoorCall earlier("");
  earlier.MainLoopStarted = true;
  earlier.CallerRights.WriteOneliners = true;
  earlier.Settings.ONELINERLINES = 5;
  const DoorCall call("");
  EXPECT_FALSE(call.MainLoopStarted);
  EXPECT_FALSE(call.CallerRights.WriteOneliners);
  EXPECT_EQ(call.CallerIndex, -1);
  EXPECT_EQ(call.DoorUserIndex, -1);
  EXPECT_EQ(call.Settings, Settings());
  EXPECT_EQ(call.ProtocolTable, ProtocolTable());
}

TEST(DoorCall, DataFilesLieInTheDoorDirectory) {
  struct Case {
    const char* directory;
    const char* data;
    const char* users;
  };
  const Case cases[] = {
      {"", "QuilData.Dbf", "QuilUser.Dbf"},
      {".", "./QuilData.Dbf", "./QuilUser.Dbf"},
      {"/bbs/door", "/bbs/door/QuilData.Dbf", "/bbs/door/QuilUser.Dbf"},
      {"/bbs/door/", "/bbs/door/QuilData.Dbf", "/bbs/door/QuilUser.Dbf"},
  };
  for (const Case& c : cases) {
    const DoorCall call(c.directory);
    EXPECT_EQ(call.OnelinerDataFile.FileName(), c.data) << c.directory;
    EXPECT_EQ(call.UserDataFile.FileName(), c.users) << c.directory;
  }
}

// Two calls in one process, each on its own door directory: files, values and random numbers
// are each call's own.
TEST(DoorCall, TwoCallsLiveSideBySide) {
  testkit::ScratchDir firstDir;
  testkit::ScratchDir secondDir;
  testkit::DataFile wall;
  wall.Slot(0, "only in the first", 7, 1, 0).TotalMessages(0, 1);
  ASSERT_TRUE(firstDir.WriteFile("QuilData.Dbf", wall.bytes()));
  ASSERT_TRUE(secondDir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes()));

  DoorCall first(firstDir.Path().string());
  DoorCall second(secondDir.Path().string());
  for (DoorCall* call : {&first, &second}) {
    ASSERT_TRUE(call->OnelinerDataFile.Initialise());
    ASSERT_TRUE(call->OnelinerDataFile.Open(RecordFile::kReadMode));
    ASSERT_TRUE(call->OnelinerDataFile.ReadContents());
    call->OnelinerDataFile.Close();
  }
  EXPECT_EQ(first.OnelinerDataFile.GetText(0), "only in the first");
  EXPECT_EQ(second.OnelinerDataFile.GetText(0), "");

  first.CallerIndex = 4;
  first.Settings.HANDLES = true;
  EXPECT_EQ(second.CallerIndex, -1);
  EXPECT_FALSE(second.Settings.HANDLES);

  SeedRandom(first.Random, 1);
  SeedRandom(second.Random, 1);
  const int drawn = NextRandomValue(first.Random);
  EXPECT_EQ(NextRandomValue(second.Random), drawn);  // the first's draw left the second alone
}

}  // namespace
