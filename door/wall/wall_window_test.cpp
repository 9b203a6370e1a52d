#include "door/wall/wall_window.h"

#include <gtest/gtest.h>

namespace {

TEST(WallWindow, StoredCountAndWindowStart) {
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

}  // namespace
