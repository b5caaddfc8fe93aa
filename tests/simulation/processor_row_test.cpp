// The kernel row the processor takes by itself, and the rows a test or the
// driver may give a workspace on it, against what the processor has as
// CPUID tells it (support/cpu_features.h), not as the kernel table asks.
// Natively, under Wine and under qemu with the unit tests of each build;
// and under qemu-x86_64 with a model of each kind of x86-64 processor
// (tools/processor_models_test.cpp runs these tests there too).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "simulation/kernel_paths.h"
#include "simulation/kernel_table.h"
#include "support/cpu_features.h"

namespace {

std::string Described(const CpuFeatures& f) {
  if (!f.x86) return "(not an x86-64 processor)";
  std::string text = "(CPUID:";
  for (const auto& [has, name] : {std::pair{f.avx, " avx"}, std::pair{f.avx2, " avx2"},
                                  std::pair{f.fma, " fma"}, std::pair{f.avx512f, " avx512f"},
                                  std::pair{f.avx512, " avx512-f-dq-bw-vl"}})
    if (has) text += name;
  return text + (text.size() == 6 ? " none of avx, avx2, fma, avx512f)" : ")");
}

// The row a processor of this build should take: the fastest one that is
// not there for the tests only and that it runs. On x86-64 the AVX-512 row
// wants AVX-512 F, DQ, BW and VL (and AVX2 and FMA, whose loops it takes),
// the AVX2 row AVX2 and FMA; SSE2 is a part of x86-64 itself.
std::string ExpectedRow([[maybe_unused]] const CpuFeatures& f) {
#if defined(__x86_64__) || defined(_M_X64)
  if (f.avx2 && f.fma) return f.avx512 ? "avx512" : "avx2";
  return "sse2";
#elif defined(__aarch64__)
  return "neon";  // Advanced SIMD is a part of aarch64
#elif defined(__EMSCRIPTEN__)
  // A module built with wasm's SIMD only loads where the engine has it (the
  // page picks the build without it elsewhere): that build takes its wasm
  // row, the other the plain C++ fast path.
  const std::vector<KernelPath> built = BuiltKernelPaths();
  return std::find(built.begin(), built.end(), KernelPath::Wasm) != built.end() ? "wasm" : "portable";
#elif defined(__clang__)
  return "portable";  // clang keeps the plain C++ fast path in registers
#else
  return "baseline";
#endif
}

// Whether a processor with f runs the row named name: the AVX2 rows want
// AVX2 and FMA, the AVX-512 rows those and AVX-512 too; every other row of
// a build runs on every processor it is built for.
bool Runs(const std::string& name, const CpuFeatures& f) {
  if (name.rfind("avx512", 0) == 0) return f.avx2 && f.fma && f.avx512;
  return name.rfind("avx2", 0) == 0 ? f.avx2 && f.fma : true;
}

TEST(ProcessorRow, TheProcessorTakesTheFastestRowItRuns) {
  const CpuFeatures f = ReadCpuFeatures();
  EXPECT_EQ(KernelPathName(ProcessorKernels().path), ExpectedRow(f)) << Described(f);
}

TEST(ProcessorRow, ARowIsGivenOnlyToAProcessorThatRunsIt) {
  const CpuFeatures f = ReadCpuFeatures();
  std::vector<std::string> names;
  for (KernelPath path : BuiltKernelPaths()) {
    const std::string name = KernelPathName(path);
    names.push_back(name);
    const PhysicsKernels* row = KernelsFor(path);
    EXPECT_EQ(row != nullptr, Runs(name, f)) << name << " " << Described(f);
    EXPECT_EQ(KernelPathRuns(path), Runs(name, f)) << name << " " << Described(f);
    if (row != nullptr) EXPECT_EQ(row->path, path) << name;
  }
#if defined(__x86_64__) || defined(_M_X64)
  // Both kinds are here to be refused or given: an x86-64 build has both rows.
  for (const char* name : {"sse2", "avx2", "avx512"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
#endif
}

}  // namespace
