#pragma once

#include <gtest/gtest.h>

#include <string>

#include "simulation/kernel_dispatch.h"

// Runs each test of a suite once on each build of the physics kernels: the
// plain one, and the AVX2 one where the processor has it.
template <class Base = ::testing::Test>
class OnEachKernelPath : public Base, public ::testing::WithParamInterface<KernelPath> {
 protected:
  void SetUp() override {
    if (GetParam() == KernelPath::Avx2 && !ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
    ForcePlainKernels(GetParam() == KernelPath::Plain);
    ASSERT_EQ(ActiveKernelPath(), GetParam());
  }
  void TearDown() override { ForcePlainKernels(false); }
};

inline std::string KernelPathName(const ::testing::TestParamInfo<KernelPath>& info) {
  return info.param == KernelPath::Plain ? "Plain" : "Avx2";
}

#define TARVENNIX_ON_EACH_KERNEL_PATH(suite) \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(KernelPath::Plain, KernelPath::Avx2), KernelPathName)
