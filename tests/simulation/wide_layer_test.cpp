// The wide-vector layers (src/simulation/wide_*.h) operation by operation:
// one test over every layer this build has, each run where this processor
// can run it (wide_layer_cases.h holds the cases), natively, under Wine and
// under qemu for aarch64, and in the browser's edition under node. A layer
// the processor lacks is named in one line as not run. The kernel tests
// (gravity_kernel_test.cpp, fast_passes_test.cpp) check the fast path over
// each layer as a whole; these show which operation of which layer a fault
// is in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "simulation/kernel_table.h"

namespace wide_cases {

inline std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline void ExpectSame(double expected, double actual) {
  EXPECT_EQ(Bits(expected), Bits(actual)) << std::hexfloat << "expected " << expected << ", got " << actual;
}

}  // namespace wide_cases

// clang-format off
#include "simulation/wide_portable.h"
#define WIDE_LAYER wide_portable
#define WIDE_CASES portable_cases
#define WIDE_ATTRIBUTE TARVENNIX_WIDE_PORTABLE
#include "simulation/wide_layer_cases.h"
#undef WIDE_LAYER
#undef WIDE_CASES
#undef WIDE_ATTRIBUTE
#if defined(__x86_64__)
#include "simulation/wide_sse2.h"
#define WIDE_LAYER wide_sse2
#define WIDE_CASES sse2_cases
#define WIDE_ATTRIBUTE TARVENNIX_WIDE_SSE2
#include "simulation/wide_layer_cases.h"
#undef WIDE_LAYER
#undef WIDE_CASES
#undef WIDE_ATTRIBUTE
#include "simulation/wide_avx2.h"
#define WIDE_LAYER wide_avx2
#define WIDE_CASES avx2_cases
#define WIDE_ATTRIBUTE TARVENNIX_WIDE_AVX2
#include "simulation/wide_layer_cases.h"
#undef WIDE_LAYER
#undef WIDE_CASES
#undef WIDE_ATTRIBUTE
#include "simulation/wide_avx512.h"
#define WIDE_LAYER wide_avx512
#define WIDE_CASES avx512_cases
#define WIDE_ATTRIBUTE TARVENNIX_WIDE_AVX512
#include "simulation/wide_layer_cases.h"
#undef WIDE_LAYER
#undef WIDE_CASES
#undef WIDE_ATTRIBUTE
#endif
#if defined(__aarch64__)
#include "simulation/wide_neon.h"
#define WIDE_LAYER wide_neon
#define WIDE_CASES neon_cases
#define WIDE_ATTRIBUTE TARVENNIX_WIDE_NEON
#include "simulation/wide_layer_cases.h"
#undef WIDE_LAYER
#undef WIDE_CASES
#undef WIDE_ATTRIBUTE
#endif
#if defined(__wasm_simd128__)
#include "simulation/wide_wasm.h"
#define WIDE_LAYER wide_wasm
#define WIDE_CASES wasm_cases
#define WIDE_ATTRIBUTE TARVENNIX_WIDE_WASM
#include "simulation/wide_layer_cases.h"
#undef WIDE_LAYER
#undef WIDE_CASES
#undef WIDE_ATTRIBUTE
#endif
// clang-format on

namespace {

// Each layer of the build, with the kernel path whose processor check says
// whether this processor runs it.
struct Layer {
  const char* name;
  KernelPath path;
  void (*cases)(const char*);
};
const Layer kLayers[] = {
    {"portable", KernelPath::Portable, portable_cases::All},
#if defined(__x86_64__)
    {"sse2", KernelPath::Sse2, sse2_cases::All},
    {"avx2", KernelPath::Avx2, avx2_cases::All},
    {"avx512", KernelPath::Avx512, avx512_cases::All},
#endif
#if defined(__aarch64__)
    {"neon", KernelPath::Neon, neon_cases::All},
#endif
#if defined(__wasm_simd128__)
    {"wasm", KernelPath::Wasm, wasm_cases::All},
#endif
};

TEST(WideLayers, EveryOperationOnEveryLaneAsWorkedOut) {
  int run = 0;
  for (const Layer& layer : kLayers) {
    if (!KernelPathRuns(layer.path)) {
      std::printf("wide layer %s: not run, this processor cannot run it\n", layer.name);
      continue;
    }
    layer.cases(layer.name);
    ++run;
  }
  EXPECT_GT(run, 0);
}

}  // namespace
