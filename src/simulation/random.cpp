/*
 * Draws and seeding go through one replaceable source, so swapping it redirects RandomInt,
 * RandomFloat and SetRandomSeed together.
 */
#include "simulation/random.h"

#include <cstdlib>
#include <ctime>

namespace {
int CLibraryDraw() { return std::rand(); }
void CLibrarySeed(std::uint32_t seed) { std::srand(seed); }
RandomSource source = CLibraryRandom();
}  // namespace

RandomSource CLibraryRandom() { return {CLibraryDraw, CLibrarySeed, RAND_MAX}; }
void UseRandomSource(const RandomSource& s) { source = s; }

// For -1..1, a draw of 5 gives -1 + 5 % 3 = 1.
int RandomInt(int a, int b) { return a + source.draw() % (b - a + 1); }

float RandomFloat(float a, float b) {
  const double unit = static_cast<double>(source.draw()) / source.max;
  return static_cast<float>(a + unit * (static_cast<double>(b) - a));
}

void SetRandomSeed(std::uint32_t seed) { source.seed(seed); }

std::uint32_t ClockSeed() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double milliseconds = (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9) * 1000.0;
  // Narrowing by way of 64 bits makes the wrap at 2^32, after about 49.7 days, well defined.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(milliseconds));
}
