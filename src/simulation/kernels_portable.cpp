// The fast path on any processor: gravity_fast_path.h built over the layer's
// plain C++ definitions (wide_portable.h), in passes of eight rows, narrowing
// by conversion. kernel_table.cpp makes its rows from its line in
// kernel_targets.h; the range proof's bounds are the baseline's, gathered one
// planet at a time. It is the path of a processor that has no row of its own;
// on x86-64, aarch64 and in the browser's edition, whose own rows are faster,
// only the tests take it.
//
// How it is tested: as gravity_fast_path.h says, every kernel test runs on
// this row and its test-only row, on every processor (natively, under Wine,
// under qemu), and the browser's edition's driver steps the cross-build
// cases on it, compared byte for byte with the native driver's.
// clang-format off
#include "simulation/wide_portable.h"
#define TARVENNIX_WIDE_LAYER wide_portable
#define TARVENNIX_WIDE TARVENNIX_WIDE_PORTABLE
#include "simulation/gravity_fast_path.h"
// clang-format on

bool PullAllPairsPortable(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap,
                          bool split) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, split);
}
bool PullAllPairsPortableNoOwnBlock(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                    bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<false>(row, c, n, G, stopAtOverlap, split);
}
