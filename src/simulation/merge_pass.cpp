#include "simulation/merge_pass.h"

#include <cstdint>

#include "simulation/kernel_dispatch.h"

// The pass merges exactly the pairs the plain pair loop merges
// (ReferenceMergePass), in the same order, with the same arithmetic. What it
// saves is the square root of every pair that is far apart: a row of pairs is
// screened in vector registers on columns of floats by comparing squares with
// a wide margin, and only pairs that pass the screen take the exact test.

namespace {

// Chosen so that the screen in float never turns away a pair the exact test
// in double would merge: its roundings are a few parts in 2^23.
constexpr float kScreenMargin = 1.0f + 0x1p-18f;
// Below this squared distance the float screen could lose its precision.
constexpr float kTinySquare = 0x1p-100f;
constexpr int kScreenChunk = 64;

struct MergeColumns {
  alignas(32) float x[kMaxPlanets];
  alignas(32) float y[kMaxPlanets];
  alignas(32) float r[kMaxPlanets];
};
MergeColumns columns;

void LoadColumns(const PlanetTable& table, int slot) {
  columns.x[slot] = table.planets[slot].position.x;
  columns.y[slot] = table.planets[slot].position.y;
  columns.r[slot] = table.radii[slot];
}

// Marks the l in [from, to) that might overlap k; true when any does.
TARVENNIX_INLINE bool ScreenBody(const float* __restrict x, const float* __restrict y,
                                 const float* __restrict r, int from, int to, float xk, float yk, float rk,
                                 std::uint8_t* __restrict maybe) {
  int any = 0;
  for (int l = from; l < to; ++l) {
    const float dx = x[l] - xk;
    const float dy = y[l] - yk;
    const float q = dx * dx + dy * dy;
    const float s = rk + r[l];
    const int hit = (s >= 0.0f) & ((s * s * kScreenMargin >= q) | (q < kTinySquare));
    maybe[l - from] = static_cast<std::uint8_t>(hit);
    any |= hit;
  }
  return any != 0;
}
bool ScreenPlain(const float* x, const float* y, const float* r, int from, int to, float xk, float yk,
                 float rk, std::uint8_t* maybe) {
  return ScreenBody(x, y, r, from, to, xk, yk, rk, maybe);
}
TARVENNIX_AVX2 bool ScreenAvx2(const float* x, const float* y, const float* r, int from, int to, float xk,
                               float yk, float rk, std::uint8_t* maybe) {
  return ScreenBody(x, y, r, from, to, xk, yk, rk, maybe);
}
bool Screen(const float* x, const float* y, const float* r, int from, int to, float xk, float yk, float rk,
            std::uint8_t* maybe) {
  return ActiveKernelPath() == KernelPath::Avx2 ? ScreenAvx2(x, y, r, from, to, xk, yk, rk, maybe)
                                                : ScreenPlain(x, y, r, from, to, xk, yk, rk, maybe);
}

// The first l in [from, count) that might overlap k, or count.
int NextCandidate(const PlanetTable& table, int k, int from) {
  std::uint8_t maybe[kScreenChunk];
  const MergeColumns& c = columns;
  for (int start = from; start < table.count; start += kScreenChunk) {
    const int end = start + kScreenChunk < table.count ? start + kScreenChunk : table.count;
    if (!Screen(c.x, c.y, c.r, start, end, c.x[k], c.y[k], c.r[k], maybe)) continue;
    for (int l = start; l < end; ++l)
      if (maybe[l - start]) return l;
  }
  return table.count;
}

}  // namespace

void MergePass(PlanetTable& table, const RunSettings& settings) {
  for (int i = 0; i < table.count; ++i) LoadColumns(table, i);
  for (int k = 0; k < table.count; ++k) {
    for (int l = NextCandidate(table, k, k + 1); l < table.count; l = NextCandidate(table, k, l + 1)) {
      // A merge refills slot l from the end of the table: test it again.
      float dx = 0.0f, dy = 0.0f;
      while (l < table.count && PlanetsOverlap(table, k, l, dx, dy)) {
        MergePlanets(table, k, l, dx, dy, settings.displayScale);
        LoadColumns(table, k);
        if (l < table.count) LoadColumns(table, l);
      }
    }
  }
}
