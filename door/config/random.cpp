/*
 * A linear congruential generator whose state is stepped by NextRandomValue and scaled by Random
 * to a range.
 */
#include "door/config/random.h"

#include <ctime>

void SeedRandom(RandomState& random, std::uint32_t seed) {
  random.state = seed;
}

void SeedRandomFromClock(RandomState& random) {
  // Nanoseconds too, so that two nodes started in the same second draw differently.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // tv_nsec is below 2^30, so the shift loses no bits.
  SeedRandom(random, static_cast<std::uint32_t>(now.tv_sec) ^
                         (static_cast<std::uint32_t>(now.tv_nsec) << 1));
}

int NextRandomValue(RandomState& random) {
  // Unsigned arithmetic wraps modulo 2^32. State 1 becomes 1103527590, and dividing by 65536 gives
  // 16838.
  random.state = random.state * 1103515245u + 12345u;
  return static_cast<int>((random.state / 65536u) % 32768u);
}

int Random(RandomState& random, int n) {
  return static_cast<int>(static_cast<std::int64_t>(n) * NextRandomValue(random) / 32768);
}
