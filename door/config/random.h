#pragma once
// The door's random numbers: a generator with the classic 15-bit output of the C library's
// portable rand() (0 to 32767), so a seed gives the same sequence everywhere. Each run keeps its
// own state (in its DoorCall), so two runs in one process draw independently.

#include <cstdint>

struct RandomState {
  std::uint32_t state = 1;
};

// Starts the sequence again from the given seed (tests use this for a known sequence).
void SeedRandom(RandomState& random, std::uint32_t seed);

// Seeds from the clock; the door does this once at start.
void SeedRandomFromClock(RandomState& random);

// The next raw value, 0 to 32767.
int NextRandomValue(RandomState& random);

// A number from 0 to n - 1 for n from 1 to 65536: n × r / 32768 with r = NextRandomValue().
int Random(RandomState& random, int n);
