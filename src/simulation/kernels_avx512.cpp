// The AVX-512 target, on x86-64 with AVX-512 F, VL, DQ and BW whose system
// saves the opmask and zmm registers: the fast path of gravity_fast_path.h
// built over the layer's AVX-512 definitions (wide_avx512.h), eight rows in
// a register. Its rows take the AVX2 target's loops and the range proof's
// bounds (kernels_avx2.cpp; every processor with AVX-512 has AVX2), since
// the pairs' pulls are nearly all of a frame. kernel_table.cpp makes its
// rows from its line in kernel_targets.h.
//
// How it is tested: as gravity_fast_path.h says, every kernel test runs on
// this row and its two test-only rows, where the processor has AVX-512.
// GCC 12's conversions between eight floats and eight doubles
// (_mm512_cvtps_pd, _mm512_cvtpd_ps) start from an undefined register,
// which its -Wuninitialized and -Wmaybe-uninitialized report wherever they are inlined; no value of
// it is ever read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// clang-format off
#include "simulation/wide_avx512.h"
#define TARVENNIX_WIDE_LAYER wide_avx512
#define TARVENNIX_WIDE TARVENNIX_WIDE_AVX512
#include "simulation/gravity_fast_path.h"
// clang-format on

TARVENNIX_WIDE bool PullAllPairsAvx512(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                       bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, split);
}
TARVENNIX_WIDE bool PullAllPairsAvx512ByConversion(const PhysicsKernels& row, GravityColumns& c, int n,
                                                   double G, bool stopAtOverlap, bool) {
  return fast::PullAllPairs<true>(row, c, n, G, stopAtOverlap, false);
}
TARVENNIX_WIDE bool PullAllPairsAvx512NoOwnBlock(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                                 bool stopAtOverlap, bool split) {
  return fast::PullAllPairs<false>(row, c, n, G, stopAtOverlap, split);
}
