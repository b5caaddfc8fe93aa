#pragma once

#include <cstdint>

// The program's only random draws, all over the C library's rand().

// a + (rand() mod (b - a + 1)), for a <= b. One rand() call.
int RandomInt(int a, int b);
// a + (rand() / RAND_MAX) * (b - a), in double, narrowed; spans a..b with both
// ends included. One rand() call.
float RandomFloat(float a, float b);
void SetRandomSeed(std::uint32_t seed);

// Where the draws come from: the C library's rand() and srand(), unless a
// benchmark puts another generator in (the Windows C runtime's, say, to
// strew Windows' layouts on Linux).
struct RandomSource {
  int (*draw)();  // 0 .. max
  void (*seed)(std::uint32_t seed);
  int max;  // that generator's RAND_MAX
};
RandomSource CLibraryRandom();
void UseRandomSource(const RandomSource& source);
// The monotonic clock's reading in whole milliseconds, modulo 2^32.
std::uint32_t ClockSeed();
