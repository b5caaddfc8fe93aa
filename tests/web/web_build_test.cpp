// What each of the browser edition's two builds is made with, pinned: a
// build that lost a kernel row, or took another one at start-up, would still
// pass every other test, on the paths it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/kernel_table.h"

namespace {

TEST(WebBuild, HasTheKernelPathsOfItsBuildAndTakesItsFastest) {
  std::vector<std::string> built;
  for (int i = 0; i < BuiltKernelPathCount(); ++i) {
    const KernelPath path = BuiltKernelPath(i);
    built.push_back(KernelPathName(path));
    // node runs wasm's SIMD: no path of either build is left out here.
    EXPECT_TRUE(KernelPathRuns(path)) << KernelPathName(path);
  }
#if TARVENNIX_WEB_SIMD
  // wasm's 128-bit SIMD: the fast path over wide_wasm.h, beside the plain C++ one.
  const std::vector<std::string> expected = {"baseline", "portable", "portable-no-own-block", "wasm",
                                             "wasm-no-own-block"};
  const std::string processor = "wasm";
#else
  // For browsers without SIMD: the fast path in plain C++, which clang's build takes.
  const std::vector<std::string> expected = {"baseline", "portable", "portable-no-own-block"};
  const std::string processor = "portable";
#endif
  EXPECT_EQ(built, expected);
  EXPECT_EQ(KernelPathName(ProcessorKernels().path), processor);
}

}  // namespace
