// The fast path on an x86-64 processor without AVX2: gravity_fast_path.h built
// over the layer's SSE2 definitions (wide_sse2.h), in passes of four rows,
// narrowing by conversion. kernel_table.cpp makes its rows from its line in
// kernel_targets.h; the range proof's bounds are the baseline's, gathered one
// planet at a time.
//
// How it is tested: as gravity_fast_path.h says, every kernel test runs on
// this row and its test-only row, on every x86-64 processor.
// clang-format off
#include "simulation/wide_sse2.h"
#define TARVENNIX_WIDE_LAYER wide_sse2
#define TARVENNIX_WIDE TARVENNIX_WIDE_SSE2
#include "simulation/gravity_fast_path.h"
// clang-format on

bool PullAllPairsSse2(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap,
                      bool split) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, split);
}
bool PullAllPairsSse2NoOwnBlock(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<false>(row, c, n, G, stopAtOverlap, split);
}
