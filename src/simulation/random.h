#pragma once

#include <cstdint>

// The program's only random draws, all over the C library's rand().

// a + (rand() mod (b - a + 1)), for a <= b. One rand() call.
int RandomInt(int a, int b);
// a + (rand() / RAND_MAX) * (b - a), in double, narrowed; spans a..b with both
// ends included. One rand() call.
float RandomFloat(float a, float b);
void SetRandomSeed(std::uint32_t seed);
// The monotonic clock's reading in whole milliseconds, modulo 2^32.
std::uint32_t ClockSeed();
