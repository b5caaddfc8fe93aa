#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/kernel_table.h"
#include "simulation/physics_workspace.h"

// Every kernel path this build has, the rows of the list of targets
// (src/simulation/kernel_targets.h): the baseline, the portable one, and on
// x86-64 the SSE2, AVX2 and AVX-512 ones, on aarch64 the NEON one, in the
// browser's edition with SIMD the wasm one, each with its test-only rows.
// A row this processor cannot run (AVX-512 without it, or without a system
// that saves its registers) is skipped with its reason, a line each.
inline std::vector<KernelPath> BuiltKernelPaths() {
  std::vector<KernelPath> paths;
  for (int i = 0; i < BuiltKernelPathCount(); ++i) paths.push_back(BuiltKernelPath(i));
  return paths;
}

// A path's name in a test's report (gtest's parameter line, and
// EXPECT_EQ's values), in place of the enum's bytes.
inline void PrintTo(KernelPath path, std::ostream* os) { *os << KernelPathName(path); }

// Runs each test of a suite once on each kernel path of the build, skipping a
// path this processor cannot run: the suite's passes run in physics, whose
// row is the parameter's.
template <class Base = ::testing::Test>
class OnEachKernelPath : public Base, public ::testing::WithParamInterface<KernelPath> {
 protected:
  void SetUp() override {
    const PhysicsKernels* row = KernelsFor(GetParam());
    if (row == nullptr) GTEST_SKIP() << "this processor cannot run " << KernelPathName(GetParam());
    ASSERT_EQ(row->path, GetParam());
    physics.kernels = row;
  }
  // Large, so not on the stack; every test sets its row before it runs.
  inline static PhysicsWorkspace physics;
};

// The path's name in mixed case: "avx2-by-conversion" becomes Avx2ByConversion.
inline std::string KernelPathTestName(const ::testing::TestParamInfo<KernelPath>& info) {
  std::string name;
  bool upper = true;
  for (const char* p = KernelPathName(info.param); *p != '\0'; ++p) {
    if (*p == '-') {
      upper = true;
      continue;
    }
    name += upper && *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
    upper = false;
  }
  return name;
}

#define TARVENNIX_ON_EACH_KERNEL_PATH(suite) \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(BuiltKernelPaths()), KernelPathTestName)
