#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/kernels.h"

// Every kernel path this build has: the baseline, and on x86-64 the AVX2 one.
inline std::vector<KernelPath> BuiltKernelPaths() {
  std::vector<KernelPath> paths;
  for (int i = 0; i < BuiltKernelPathCount(); ++i) paths.push_back(BuiltKernelPath(i));
  return paths;
}

// Runs each test of a suite once on each kernel path of the build, skipping a
// path this processor cannot run.
template <class Base = ::testing::Test>
class OnEachKernelPath : public Base, public ::testing::WithParamInterface<KernelPath> {
 protected:
  void SetUp() override {
    if (!KernelPathRuns(GetParam()))
      GTEST_SKIP() << "this processor cannot run " << KernelPathName(GetParam());
    ASSERT_TRUE(ForceKernelPath(GetParam()));
    ASSERT_EQ(ActiveKernelPath(), GetParam());
  }
  void TearDown() override { ForceKernelPath(ProcessorKernelPath()); }
};

inline std::string KernelPathTestName(const ::testing::TestParamInfo<KernelPath>& info) {
  std::string name = KernelPathName(info.param);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

#define TARVENNIX_ON_EACH_KERNEL_PATH(suite) \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(BuiltKernelPaths()), KernelPathTestName)
