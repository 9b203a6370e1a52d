/*
 * Pins the generator to known values for fixed seeds, then checks the range with a clock seed.
 */
#include "door/config/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, SeedOneGivesTheClassicSequence) {
  RandomState random;
  SeedRandom(random, 1);
  const int expected[] = {16838, 5758, 10113, 17515, 31051};
  for (int value : expected)
    EXPECT_EQ(NextRandomValue(random), value);
}

TEST(RandomTest, RandomScalesTheRawValue) {
  // Raw values after seed 12345: 21468, 9988, 22117.
  RandomState random;
  SeedRandom(random, 12345);
  EXPECT_EQ(Random(random, 8), 21468 * 8 / 32768);  // 5
  // 998800 / 32768 gives 30; each call uses up one raw value, so the order of these checks
  // matters.
  EXPECT_EQ(Random(random, 100), 9988 * 100 / 32768);
  // 22117 / 32768 is below 1, so n = 1 gives 0.
  EXPECT_EQ(Random(random, 1), 0);
}

TEST(RandomTest, StaysInRange) {
  RandomState random;
  SeedRandomFromClock(random);
  for (int i = 0; i < 10000; ++i) {
    int value = Random(random, 8);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 8);
    int raw = NextRandomValue(random);
    ASSERT_GE(raw, 0);
    ASSERT_LE(raw, 32767);
  }
}

}  // namespace
