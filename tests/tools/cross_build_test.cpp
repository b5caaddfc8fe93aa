// One physics, whichever build runs it: the same tarvennix-sim step cases
// through the Linux build's two kernel paths and, when TARVENNIX_SIM_EXE names
// it, through the Windows build's (under Wine), every value compared to the
// bit as the drivers print it.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "tools/sim_process.h"

namespace {

struct StepCase {
  std::string name, input;
};

// count planets in clusters, then frames of 1 to 20 ms with a long pause now
// and then; G and the spread decide how much merges.
StepCase Clusters(const std::string& name, int count, float G, float spread, float minRadius, int frames,
                  unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> offset(0.0f, spread);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::ostringstream in;
  in << std::hexfloat << count << ' ' << G << " 2\n";
  for (int i = 0; i < count; ++i) {
    const float cx = 150.0f * static_cast<float>(i % 3), cy = 100.0f * static_cast<float>(i % 2);
    in << cx + offset(rng) << ' ' << cy + offset(rng) << ' ' << 20.0f * unit(rng) - 10.0f << ' '
       << 20.0f * unit(rng) - 10.0f << ' ' << static_cast<float>(1 + i % 3) << ' ' << minRadius + unit(rng)
       << '\n';
  }
  for (int f = 0; f < frames; ++f) in << (f % 50 == 49 ? 1.5f : 0.001f + 0.019f * unit(rng)) << '\n';
  return {name, in.str()};
}

std::vector<StepCase> Cases() {
  return {
      Clusters("1000 planets spread out, one frame", 1000, 1000, 400, 1, 1, 1),
      Clusters("300 planets that merge, 200 frames", 300, 100000, 40, 1, 200, 2),
      Clusters("50 planets, 2000 frames", 50, 5000, 80, 1, 2000, 3),
      Clusters("tiny radii: pulls beyond the range of floats", 120, 100000, 1e-3f, 1e-9f, 10, 4),
  };
}

TEST(CrossBuild, BothKernelPathsOfTheLinuxDriverAgree) {
  for (const StepCase& c : Cases()) {
    const SimResult avx2 = RunLinuxSim("step", c.input), plain = RunLinuxSim("step --plain-kernels", c.input);
    ASSERT_EQ(avx2.status, 0) << c.name << ": " << avx2.err;
    ASSERT_EQ(plain.status, 0) << c.name << ": " << plain.err;
    EXPECT_EQ(avx2.out, plain.out) << c.name;
  }
}

TEST(CrossBuild, TheWindowsDriverStepsExactlyAsTheLinuxOne) {
  if (!SimIsWindows()) GTEST_SKIP() << "no Windows build given (TARVENNIX_SIM_EXE)";
  for (const StepCase& c : Cases()) {
    const SimResult onLinux = RunLinuxSim("step", c.input);
    ASSERT_EQ(onLinux.status, 0) << c.name << ": " << onLinux.err;
    for (const char* args : {"step", "step --plain-kernels"}) {
      const SimResult windows = RunSim(args, c.input);
      ASSERT_EQ(windows.status, 0) << c.name << ": " << windows.err;
      EXPECT_TRUE(windows.crlf) << "Windows line ends";
      EXPECT_EQ(windows.out, onLinux.out) << c.name << ", Windows " << args;
    }
  }
}

}  // namespace
