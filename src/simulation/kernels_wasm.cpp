// The fast path in the browser's edition: gravity_fast_path.h built over the
// layer's wasm SIMD definitions (wide_wasm.h), in passes of eight rows,
// narrowing by conversion. kernel_table.cpp makes its rows from its line in
// kernel_targets.h; the range proof's bounds are the baseline's, gathered one
// planet at a time.
//
// How it is tested: test-web runs the unit tests built for the web under
// node, the kernel tests on this row and its test-only one, and steps the
// cross-build cases (tests/tools/cross_build_test.cpp) through the node
// driver on every path it lists, compared byte for byte with the native
// driver's.
// clang-format off
#include "simulation/wide_wasm.h"
#define TARVENNIX_WIDE_LAYER wide_wasm
#define TARVENNIX_WIDE TARVENNIX_WIDE_WASM
#include "simulation/gravity_fast_path.h"
// clang-format on

bool PullAllPairsWasm(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap,
                      bool split) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, split);
}
bool PullAllPairsWasmNoOwnBlock(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<false>(row, c, n, G, stopAtOverlap, split);
}
