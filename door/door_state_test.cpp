#include "door/door_state.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DoorState, StoredCountAndWindowStart) {
  struct Case {
    std::int32_t totalMessages;
    int onelinerLines;
    std::int32_t stored;
    std::int32_t windowStart;
  };
  const Case cases[] = {
      {0, 20, 0, 0},    {7, 20, 7, 0},      {20, 20, 20, 0}, {25, 20, 25, 5}, {50, 20, 50, 30},
      {60, 20, 50, 30}, {70000, 50, 50, 0}, {-3, 20, 0, 0},  {51, 1, 50, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "total " << c.totalMessages << " lines " << c.onelinerLines);
    EXPECT_EQ(StoredCount(c.totalMessages), c.stored);
    EXPECT_EQ(WindowStart(StoredCount(c.totalMessages), c.onelinerLines), c.windowStart);
  }
}

TEST(DoorState, BuffersReservedZeroedAndReleased) {
  ASSERT_TRUE(ReserveWorkingBuffers());
  EXPECT_EQ(ScreenSave.size(), 4004u);
  EXPECT_EQ(ChatScreenSave.size(), 4004u);
  EXPECT_EQ(NamesBackground.size(), 60u * 16u * 2u);

  // Top table: one entry per user, at least TOPTABLELENGTH of them.
  ASSERT_TRUE(ReserveTopTableBuffers(3, 10, 20));
  EXPECT_EQ(TopCounts.size(), 10u);
  EXPECT_EQ(TopNames.size(), 10u);
  EXPECT_EQ(WallWriters.size(), 20u);
  ASSERT_TRUE(ReserveTopTableBuffers(1000, 10, 50));
  EXPECT_EQ(TopNames.size(), 1000u);
  for (const NameEntry& name : TopNames) {
    ASSERT_EQ(name[0], '\0');
  }

  ReleaseDoorBuffers();
  EXPECT_TRUE(ScreenSave.empty());
  EXPECT_TRUE(TopNames.empty());
  EXPECT_TRUE(WallWriters.empty());
}

TEST(DoorState, ResetRestoresStartOfCall) {
  ViewMode = ViewBbs;
  MainLoopStarted = true;
  std::memcpy(MenuKeys, "y/n/?", 6);
  CallerRights.WriteOneliners = true;
  ResetDoorState();
  EXPECT_EQ(ViewMode, ViewText);
  EXPECT_FALSE(MainLoopStarted);
  EXPECT_STREQ(MenuKeys, " / / / / / / / / / / / ");
  EXPECT_FALSE(CallerRights.WriteOneliners);
  EXPECT_EQ(CallerIndex, -1);
}
