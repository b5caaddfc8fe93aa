// The merge pass's screen: which pairs might overlap, found on columns of
// floats many pairs a step, so that only those take the exact test.
//
// What it computes. For a planet k and the slots after it, the first slot l
// whose pair passes (rk + rl)^2 * (1 + 2^-18) >= dx^2 + dy^2 in float, or
// whose squared distance is tiny, with rk + rl not negative.
//
// Why it is exact. It decides nothing itself: the pass still tests every
// pair it passes with the exact test in double. It only must never turn away
// a pair that the exact test would merge, and its margin is far wider than
// the few parts in 2^23 by which its float roundings can differ from the
// double ones; below the tiny square float loses the precision to tell, so
// such pairs always pass. A pair with a distance or radius that is not a
// number fails the screen, as it fails the exact test.
//
// How it is tested. tests/simulation/fast_passes_test.cpp runs the merge
// pass on both builds of the screen (plain x86-64 and AVX2) against the
// plain pair loop, bit for bit, on pairs whose radii add up to their
// distance give or take one step of a float, on dense clusters that merge a
// lot, and on pairs beyond the range of floats.
#include "simulation/merge_screen.h"

#include <immintrin.h>

#include <cstdint>

#include "simulation/kernel_dispatch.h"

namespace {

// Chosen so that the screen in float never turns away a pair the exact test
// in double would merge: its roundings are a few parts in 2^23.
constexpr float kScreenMargin = 1.0f + 0x1p-18f;
// Below this squared distance the float screen could lose its precision.
constexpr float kTinySquare = 0x1p-100f;
constexpr int kScreenChunk = 64;

// Eight more than the table holds: the AVX2 screen reads whole groups of
// eight and ignores what lies past the live count.
struct MergeColumns {
  alignas(32) float x[kMaxPlanets + 8];
  alignas(32) float y[kMaxPlanets + 8];
  alignas(32) float r[kMaxPlanets + 8];
};
MergeColumns columns;

// Marks the l in [from, to) that might overlap k; true when any does.
bool ScreenPlain(const float* __restrict x, const float* __restrict y, const float* __restrict r, int from,
                 int to, float xk, float yk, float rk, std::uint8_t* __restrict maybe) {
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
// The first l in [from, count) that might overlap k, or count.
int NextCandidatePlain(const MergeColumns& c, int k, int from, int count) {
  std::uint8_t maybe[kScreenChunk];
  for (int start = from; start < count; start += kScreenChunk) {
    const int end = start + kScreenChunk < count ? start + kScreenChunk : count;
    if (!ScreenPlain(c.x, c.y, c.r, start, end, c.x[k], c.y[k], c.r[k], maybe)) continue;
    for (int l = start; l < end; ++l)
      if (maybe[l - start]) return l;
  }
  return count;
}

// The same screen, the same float operations, eight slots a step.
TARVENNIX_AVX2 int NextCandidateAvx2(const MergeColumns& c, int k, int from, int count) {
  const __m256 xk = _mm256_set1_ps(c.x[k]), yk = _mm256_set1_ps(c.y[k]), rk = _mm256_set1_ps(c.r[k]);
  const __m256 margin = _mm256_set1_ps(kScreenMargin), tiny = _mm256_set1_ps(kTinySquare);
  const __m256 zero = _mm256_setzero_ps();
  for (int l = from; l < count; l += 8) {
    const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(c.x + l), xk);
    const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(c.y + l), yk);
    const __m256 q = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
    const __m256 s = _mm256_add_ps(rk, _mm256_loadu_ps(c.r + l));
    const __m256 near = _mm256_or_ps(_mm256_cmp_ps(_mm256_mul_ps(_mm256_mul_ps(s, s), margin), q, _CMP_GE_OQ),
                                     _mm256_cmp_ps(q, tiny, _CMP_LT_OQ));
    unsigned hits =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(s, zero, _CMP_GE_OQ), near)));
    if (count - l < 8) hits &= (1u << (count - l)) - 1;
    if (hits != 0) return l + __builtin_ctz(hits);
  }
  return count;
}

}  // namespace

int NextCandidate(const PlanetTable& table, int k, int from) {
  return ActiveKernelPath() == KernelPath::Avx2 ? NextCandidateAvx2(columns, k, from, table.count)
                                                : NextCandidatePlain(columns, k, from, table.count);
}

void LoadMergeScreen(const PlanetTable& table, int slot) {
  columns.x[slot] = table.planets[slot].position.x;
  columns.y[slot] = table.planets[slot].position.y;
  columns.r[slot] = table.radii[slot];
}
