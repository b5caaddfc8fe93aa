// The AVX2 target, on x86-64 with AVX2 and FMA: the loops of
// auto_vectorized_kernels.h built for AVX2 (its rows' loops, and those of
// every target whose list line names Avx2's), the fast path of
// gravity_fast_path.h built over the layer's AVX2 definitions (wide_avx2.h),
// and the range proof's bounds gathered eight planets a step. Only the
// kernel table calls into it, on processors that have both. One file: the
// loops' target attribute and the layer's are the same, and nothing of
// either reaches the other (each is in a namespace of its own).
//
// How it is tested: as gravity_fast_path.h says, every kernel test runs on
// this row and its two test-only rows.
#include <cfloat>
#include <cmath>

#define TARVENNIX_KERNEL_TARGET __attribute__((target("avx2,fma")))
// clang-format off
#include "simulation/auto_vectorized_kernels.h"
#include "simulation/kernel_table.h"
#include "simulation/wide_avx2.h"
#define TARVENNIX_WIDE_LAYER wide_avx2
#define TARVENNIX_WIDE TARVENNIX_WIDE_AVX2
#include "simulation/gravity_fast_path.h"
// clang-format on

int Avx2NextCandidate(const MergeColumns& c, int k, int from, int count) {
  return NextCandidateKernel(c, k, from, count);
}
bool Avx2ApproximateRow(const float* x, const float* y, const double* A, int from, int n, float xi, float yi,
                        double B, float* ax, float* ay, float* bx, float* by) {
  return ApproximateRowKernel(x, y, A, from, n, xi, yi, B, ax, ay, bx, by);
}
void Avx2PullHigherPlanets(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                           float* vy) {
  PullHigherPlanetsKernel(t, bx, by, from, n, vx, vy);
}

namespace {
constexpr int kBoundsLanes = 8;
}  // namespace

// The range proof's bounds, eight planets a step: the same minima and
// maxima as BoundsOfColumns (min and max are exact, whatever the order),
// the last n % 8 planets one at a time. A lane whose value is infinite or
// not a number clears finite, after which no bound is read.
TARVENNIX_WIDE ColumnBounds ColumnBoundsAvx2(const GravityColumns& c, int n) {
  ColumnBounds b = StartBounds(c);
  const int whole = n / kBoundsLanes * kBoundsLanes;
  if (whole > 0) {
    const __m256i exponent = _mm256_set1_epi32(0x7F800000);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 zero = _mm256_setzero_ps(), largest = _mm256_set1_ps(FLT_MAX);
    __m256 xLow = _mm256_set1_ps(b.xLow), xHigh = xLow, yLow = _mm256_set1_ps(b.yLow), yHigh = yLow;
    __m256 rLow = largest, mLow = largest, mHigh = zero, smallest = largest;
    __m256 tLow = largest, tHigh = zero, vHigh = zero;
    __m256i notFinite = _mm256_setzero_si256();
    // |v|, with zeros made the largest float so that they never count.
    auto nonZeroMagnitude = [&](__m256 v) TARVENNIX_WIDE {
      const __m256 a = _mm256_and_ps(v, magnitude);
      return _mm256_blendv_ps(a, largest, _mm256_cmp_ps(a, zero, _CMP_EQ_OQ));
    };
    auto check = [&](__m256 v) TARVENNIX_WIDE {
      const __m256i e = _mm256_and_si256(_mm256_castps_si256(v), exponent);
      notFinite = _mm256_or_si256(notFinite, _mm256_cmpeq_epi32(e, exponent));
    };
    for (int i = 0; i < whole; i += kBoundsLanes) {
      const __m256 x = _mm256_load_ps(c.x + i), y = _mm256_load_ps(c.y + i);
      const __m256 m = _mm256_load_ps(c.m + i), r = _mm256_load_ps(c.r + i);
      const __m256 t = _mm256_load_ps(c.t + i);
      const __m256 vx = _mm256_load_ps(c.vx + i), vy = _mm256_load_ps(c.vy + i);
      check(x);
      check(y);
      check(m);
      check(r);
      check(t);
      check(vx);
      check(vy);
      tLow = _mm256_min_ps(tLow, nonZeroMagnitude(t));
      tHigh = _mm256_max_ps(tHigh, _mm256_and_ps(t, magnitude));
      vHigh = _mm256_max_ps(vHigh, _mm256_max_ps(_mm256_and_ps(vx, magnitude), _mm256_and_ps(vy, magnitude)));
      xLow = _mm256_min_ps(xLow, x);
      xHigh = _mm256_max_ps(xHigh, x);
      yLow = _mm256_min_ps(yLow, y);
      yHigh = _mm256_max_ps(yHigh, y);
      rLow = _mm256_min_ps(rLow, r);
      mLow = _mm256_min_ps(mLow, m);
      mHigh = _mm256_max_ps(mHigh, m);
      smallest = _mm256_min_ps(smallest, _mm256_min_ps(nonZeroMagnitude(x), nonZeroMagnitude(y)));
    }
    alignas(32) float lanes[11][kBoundsLanes];
    _mm256_store_ps(lanes[0], xLow);
    _mm256_store_ps(lanes[1], xHigh);
    _mm256_store_ps(lanes[2], yLow);
    _mm256_store_ps(lanes[3], yHigh);
    _mm256_store_ps(lanes[4], rLow);
    _mm256_store_ps(lanes[5], mLow);
    _mm256_store_ps(lanes[6], mHigh);
    _mm256_store_ps(lanes[7], smallest);
    _mm256_store_ps(lanes[8], tLow);
    _mm256_store_ps(lanes[9], tHigh);
    _mm256_store_ps(lanes[10], vHigh);
    for (int lane = 0; lane < kBoundsLanes; ++lane) {
      b.xLow = std::fmin(b.xLow, lanes[0][lane]);
      b.xHigh = std::fmax(b.xHigh, lanes[1][lane]);
      b.yLow = std::fmin(b.yLow, lanes[2][lane]);
      b.yHigh = std::fmax(b.yHigh, lanes[3][lane]);
      b.rLow = std::fmin(b.rLow, lanes[4][lane]);
      b.mLow = std::fmin(b.mLow, lanes[5][lane]);
      b.mHigh = std::fmax(b.mHigh, lanes[6][lane]);
      b.smallest = std::fmin(b.smallest, lanes[7][lane]);
      b.tLow = std::fmin(b.tLow, lanes[8][lane]);
      b.tHigh = std::fmax(b.tHigh, lanes[9][lane]);
      b.vHigh = std::fmax(b.vHigh, lanes[10][lane]);
    }
    b.finite = _mm256_testz_si256(notFinite, notFinite) != 0;
  }
  for (int i = whole; i < n; ++i) AddToBounds(b, c, i);
  return b;
}

TARVENNIX_WIDE bool PullAllPairsAvx2(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                     bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, split);
}
TARVENNIX_WIDE bool PullAllPairsAvx2ByConversion(const PhysicsKernels& row, GravityColumns& c, int n,
                                                 double G, bool stopAtOverlap, bool) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, false);
}
TARVENNIX_WIDE bool PullAllPairsAvx2NoOwnBlock(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                               bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<false>(row, c, n, G, stopAtOverlap, split);
}
