#include <cstring>

#include "simulation/kernel_table.h"

#include "simulation/gravity_paths.h"
#include "simulation/range_proof.h"

#if defined(TARVENNIX_X86_KERNELS)
#include <cpuid.h>
#endif


namespace {

struct Row {
  PhysicsKernels kernels;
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
#if defined(TARVENNIX_X86_KERNELS) || defined(TARVENNIX_ARM64_KERNELS) || \
    defined(TARVENNIX_WASM_SIMD_KERNELS) || !defined(__clang__)
constexpr bool kPortableChosen = false;
#else
constexpr bool kPortableChosen = true;
#endif
#if defined(TARVENNIX_X86_KERNELS)
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
// AVX-512 F, VL, DQ and BW (CPUID leaf 7), with the system saving the
// opmask and zmm registers across its switches (XGETBV's XCR0: the x87,
// SSE and AVX state, the opmasks, the upper halves of zmm0 .. 15 and
// zmm16 .. 31). A processor may have the instructions while the system
// does not save their registers; then they must not be used.
bool HasAvx512() {
  if (!HasAvx2()) return false;
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  constexpr unsigned kFeatures = bit_AVX512F | bit_AVX512DQ | bit_AVX512BW | bit_AVX512VL;
  if ((b & kFeatures) != kFeatures) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kSaved = 0xE7;  // x87, SSE, AVX, opmask, ZMM_Hi256, Hi16_ZMM
  return (low & kSaved) == kSaved;
}
#endif

// The rows of a target of the list (kernel_targets.h): its own, the one
// without the split where it has the split, the one without a block's own
// step; in a build that compiles it.
#define TARVENNIX_ROW(path, loops, pullAllPairs, bounds, runs, testsOnly) \
  {{KernelPath::path, loops##NextCandidate, loops##ApproximateRow, loops##PullHigherPlanets, pullAllPairs, bounds}, \
   runs, testsOnly},
#define TARVENNIX_ROWS_OF(Name, name, where, runs, chosen, loops, bounds, split)                          \
  TARVENNIX_IN_##where(TARVENNIX_ROW(Name, loops, PullAllPairs##Name, bounds, runs, !(chosen))             \
                           TARVENNIX_IF_##split(TARVENNIX_ROW(Name##ByConversion, loops,                   \
                                                              PullAllPairs##Name##ByConversion, bounds, runs, true)) \
                               TARVENNIX_ROW(Name##NoOwnBlock, loops, PullAllPairs##Name##NoOwnBlock, bounds, runs, true))

// Slowest first: the processor takes the last row it can run.
const Row kRows[] = {
    // The baseline's loops (kernels_baseline.cpp), built for every CPU, and
    // no fast path: every gravity frame takes the general path.
    TARVENNIX_ROW(Baseline, Baseline, nullptr, BoundsOfColumns, Always, false)
    TARVENNIX_KERNEL_TARGETS(TARVENNIX_ROWS_OF)
};
#undef TARVENNIX_ROWS_OF
#undef TARVENNIX_ROW
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

const Row* FindRow(KernelPath path) {
  for (const Row& row : kRows)
    if (row.kernels.path == path) return &row;
  return nullptr;
}

const PhysicsKernels* ChooseAtStart() {
  const PhysicsKernels* chosen = &kRows[0].kernels;
  for (const Row& row : kRows)
    if (!row.testsOnly && row.runsHere()) chosen = &row.kernels;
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
  return row != nullptr && row->runsHere() ? &row->kernels : nullptr;
}

int BuiltKernelPathCount() { return kRowCount; }
KernelPath BuiltKernelPath(int index) { return kRows[index].kernels.path; }
bool KernelPathRuns(KernelPath path) { return KernelsFor(path) != nullptr; }

const char* KernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::Baseline:
      return "baseline";
#define TARVENNIX_NAMES_OF(Name, name, where, runs, chosen, loops, bounds, split) \
  case KernelPath::Name:                                                          \
    return #name;                                                                 \
    TARVENNIX_IF_##split(case KernelPath::Name##ByConversion : return #name "-by-conversion";) \
  case KernelPath::Name##NoOwnBlock:                                              \
    return #name "-no-own-block";
      TARVENNIX_KERNEL_TARGETS(TARVENNIX_NAMES_OF)
#undef TARVENNIX_NAMES_OF
  }
  return "?";
}

bool KernelPathFromName(const char* name, KernelPath& path) {
  for (const Row& row : kRows) {
    if (std::strcmp(KernelPathName(row.kernels.path), name) == 0) {
      path = row.kernels.path;
      return true;
    }
  }
  return false;
}
