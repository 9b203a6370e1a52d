#include "door/config/random.h"

#include <ctime>

namespace {

std::uint32_t state = 1;

}  // namespace

void SeedRandom(std::uint32_t seed) {
  state = seed;
}

void SeedRandomFromClock() {
  // Nanoseconds too, so that two nodes started in the same second draw differently.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  SeedRandom(static_cast<std::uint32_t>(now.tv_sec) ^
             (static_cast<std::uint32_t>(now.tv_nsec) << 1));
}

int NextRandomValue() {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state / 65536u) % 32768u);
}

int Random(int n) {
  return static_cast<int>(static_cast<std::int64_t>(n) * NextRandomValue() / 32768);
}
