#pragma once
// The door's random numbers: one program-wide generator with the classic 15-bit output of the
// C library's portable rand() (0 to 32767), so a seed gives the same sequence everywhere.

#include <cstdint>

// Starts the sequence again from the given seed (tests use this for a known sequence).
void SeedRandom(std::uint32_t seed);

// Seeds from the clock; the door does this once at start.
void SeedRandomFromClock();

// The next raw value, 0 to 32767.
int NextRandomValue();

// A number from 0 to n - 1 for n from 1 to 65536: n × r / 32768 with r = NextRandomValue().
int Random(int n);
