#include <cstring>

#include "simulation/kernel_table.h"

// The rows, one per file of kernels: the baseline in kernels_baseline.cpp,
// built for every CPU; the AVX2 row in kernels_avx2.cpp, which the build
// compiles (and marks with TARVENNIX_AVX2_KERNELS) on x86-64 only; the NEON
// row in kernels_neon.cpp, on aarch64 only (TARVENNIX_NEON_KERNELS); the
// portable row in kernels_portable.cpp, built for every CPU; the wasm row
// in kernels_wasm.cpp, in the browser's edition only (TARVENNIX_WASM_KERNELS).
extern const PhysicsKernels kBaselineKernels;
extern const PhysicsKernels kPortableKernels;
extern const PhysicsKernels kPortableNoOwnBlockKernels;
#if defined(TARVENNIX_AVX2_KERNELS)
extern const PhysicsKernels kSse2Kernels;
extern const PhysicsKernels kSse2NoOwnBlockKernels;
extern const PhysicsKernels kAvx2Kernels;
extern const PhysicsKernels kAvx2ByConversionKernels;
extern const PhysicsKernels kAvx2NoOwnBlockKernels;
#endif
#if defined(TARVENNIX_NEON_KERNELS)
extern const PhysicsKernels kNeonKernels;
extern const PhysicsKernels kNeonNoOwnBlockKernels;
#endif
#if defined(TARVENNIX_WASM_KERNELS)
extern const PhysicsKernels kWasmKernels;
extern const PhysicsKernels kWasmNoOwnBlockKernels;
#endif

namespace {

struct Row {
  const PhysicsKernels* kernels;
  bool (*runsHere)();
  bool testsOnly;  // given only through KernelsFor, never the processor's row
};

bool Always() { return true; }
// Where the build has a row of the processor's own (faster), the portable
// row is for the tests only. Elsewhere it is chosen when clang builds it,
// which keeps its quads in registers (on x86-64, forced, clang's portable
// path takes 0.57 of its baseline's time); GCC 12 keeps them in memory, and
// its portable path takes 2.9 times its baseline's, so a GCC build keeps
// the baseline.
#if defined(TARVENNIX_AVX2_KERNELS) || defined(TARVENNIX_NEON_KERNELS) || defined(TARVENNIX_WASM_KERNELS) || \
    !defined(__clang__)
constexpr bool kPortableForTestsOnly = true;
#else
constexpr bool kPortableForTestsOnly = false;
#endif
#if defined(TARVENNIX_AVX2_KERNELS)
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

// Slowest first: the processor takes the last row it can run. The portable
// rows come after the x86-64 and aarch64 ones, since they are chosen only
// where no processor's own row is built; the browser's own come after them.
const Row kRows[] = {
    {&kBaselineKernels, Always, false},
#if defined(TARVENNIX_AVX2_KERNELS)
    {&kSse2Kernels, Always, false},
    {&kSse2NoOwnBlockKernels, Always, true},
    {&kAvx2Kernels, HasAvx2, false},
    {&kAvx2ByConversionKernels, HasAvx2, true},
    {&kAvx2NoOwnBlockKernels, HasAvx2, true},
#endif
#if defined(TARVENNIX_NEON_KERNELS)
    {&kNeonKernels, Always, false},
    {&kNeonNoOwnBlockKernels, Always, true},
#endif
    {&kPortableKernels, Always, kPortableForTestsOnly},
    {&kPortableNoOwnBlockKernels, Always, true},
#if defined(TARVENNIX_WASM_KERNELS)
    {&kWasmKernels, Always, false},
    {&kWasmNoOwnBlockKernels, Always, true},
#endif
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

const Row* FindRow(KernelPath path) {
  for (const Row& row : kRows)
    if (row.kernels->path == path) return &row;
  return nullptr;
}

const PhysicsKernels* ChooseAtStart() {
  const PhysicsKernels* chosen = kRows[0].kernels;
  for (const Row& row : kRows)
    if (!row.testsOnly && row.runsHere()) chosen = row.kernels;
  return chosen;
}

}  // namespace

const PhysicsKernels& ProcessorKernels() {
  // The processor does not change while the program runs: asked once.
  static const PhysicsKernels* const chosen = ChooseAtStart();
  return *chosen;
}

const PhysicsKernels* KernelsFor(KernelPath path) {
  const Row* row = FindRow(path);
  return row != nullptr && row->runsHere() ? row->kernels : nullptr;
}

int BuiltKernelPathCount() { return kRowCount; }
KernelPath BuiltKernelPath(int index) { return kRows[index].kernels->path; }
bool KernelPathRuns(KernelPath path) { return KernelsFor(path) != nullptr; }

const char* KernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::Baseline:
      return "baseline";
    case KernelPath::Avx2:
      return "avx2";
    case KernelPath::Avx2ByConversion:
      return "avx2-by-conversion";
    case KernelPath::Avx2NoOwnBlock:
      return "avx2-no-own-block";
    case KernelPath::Sse2:
      return "sse2";
    case KernelPath::Sse2NoOwnBlock:
      return "sse2-no-own-block";
    case KernelPath::Neon:
      return "neon";
    case KernelPath::NeonNoOwnBlock:
      return "neon-no-own-block";
    case KernelPath::Portable:
      return "portable";
    case KernelPath::PortableNoOwnBlock:
      return "portable-no-own-block";
    case KernelPath::Wasm:
      return "wasm";
    case KernelPath::WasmNoOwnBlock:
      return "wasm-no-own-block";
  }
  return "?";
}

bool KernelPathFromName(const char* name, KernelPath& path) {
  for (const Row& row : kRows) {
    if (std::strcmp(KernelPathName(row.kernels->path), name) == 0) {
      path = row.kernels->path;
      return true;
    }
  }
  return false;
}
