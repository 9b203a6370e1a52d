#include "door/screen/call_screen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CallScreen, BuffersReservedZeroedAndReleased) {
  CallScreen screen;
  ASSERT_TRUE(ReserveScreenBuffers(screen));
  EXPECT_EQ(screen.ScreenSave.size(), 4004u);
  EXPECT_EQ(screen.ChatScreenSave.size(), 4004u);
  EXPECT_EQ(screen.NamesBackground.size(), 60u * 16u * 2u);
  for (unsigned char byte : screen.ScreenSave) {
    ASSERT_EQ(byte, 0);
  }
  screen.CountsBackground.assign(10, 1);

  ReleaseScreenBuffers(screen);
  EXPECT_TRUE(screen.ScreenSave.empty());
  EXPECT_TRUE(screen.ChatScreenSave.empty());
  EXPECT_TRUE(screen.NamesBackground.empty());
  EXPECT_TRUE(screen.CountsBackground.empty());
}

TEST(CallScreen, StartsWithTheTextViewAndNoKeys) {
  CallScreen earlier;
  earlier.ViewMode = ViewBbs;
  std::memcpy(earlier.MenuKeys, "y/n/?", 6);
  const CallScreen screen;
  EXPECT_EQ(screen.ViewMode, ViewText);
  EXPECT_STREQ(screen.MenuKeys, " / / / / / / / / / / / ");
  EXPECT_FALSE(screen.NamesArea.Saved);
  EXPECT_FALSE(screen.CountsArea.Saved);
}

}  // namespace
