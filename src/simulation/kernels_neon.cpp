// The fast path on 64-bit ARM: gravity_fast_path.h built over the layer's NEON
// definitions (wide_neon.h), in passes of four rows, narrowing by conversion.
// kernel_table.cpp makes its rows from its line in kernel_targets.h; the range
// proof's bounds are the baseline's, gathered one planet at a time (a frame's n
// against its n^2 / 2 pairs).
//
// How it is tested: as gravity_fast_path.h says, every kernel test runs on
// this row and its test-only row under qemu.
// clang-format off
#include "simulation/wide_neon.h"
#define TARVENNIX_WIDE_LAYER wide_neon
#define TARVENNIX_WIDE TARVENNIX_WIDE_NEON
#include "simulation/gravity_fast_path.h"
// clang-format on

bool PullAllPairsNeon(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap,
                      bool split) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, split);
}
bool PullAllPairsNeonNoOwnBlock(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<false>(row, c, n, G, stopAtOverlap, split);
}
