// One physics, whichever build runs it: the same tarvennix-sim step cases
// through every kernel path of the Linux build and, when TARVENNIX_SIM_EXE
// names it, through the Windows build's (under Wine), every value compared to
// the bit as the drivers print it.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "simulation/kernels.h"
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

// The --kernels= argument of each path this build has and this processor runs.
std::vector<std::string> KernelArguments() {
  std::vector<std::string> arguments;
  for (int i = 0; i < BuiltKernelPathCount(); ++i)
    if (KernelPathRuns(BuiltKernelPath(i)))
      arguments.push_back(std::string("step --kernels=") + KernelPathName(BuiltKernelPath(i)));
  return arguments;
}

TEST(CrossBuild, EveryKernelPathOfTheDriverAgrees) {
  for (const StepCase& c : Cases()) {
    const SimResult chosen = RunLinuxSim("step", c.input);
    ASSERT_EQ(chosen.status, 0) << c.name << ": " << chosen.err;
    for (const std::string& args : KernelArguments()) {
      const SimResult forced = RunLinuxSim(args, c.input);
      ASSERT_EQ(forced.status, 0) << c.name << ", " << args << ": " << forced.err;
      EXPECT_EQ(forced.out, chosen.out) << c.name << ", " << args;
    }
  }
}

TEST(CrossBuild, AKernelPathTheBuildDoesNotHaveIsRefused) {
  const SimResult result = RunLinuxSim("step --kernels=sse9", "1 1000 1\n0 0 0 0 1 1\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no such kernel path in this build: 'sse9'"), std::string::npos) << result.err;
}

TEST(CrossBuild, TheWindowsDriverStepsExactlyAsTheLinuxOne) {
  if (!SimIsWindows()) GTEST_SKIP() << "no Windows build given (TARVENNIX_SIM_EXE)";
  for (const StepCase& c : Cases()) {
    const SimResult onLinux = RunLinuxSim("step", c.input);
    ASSERT_EQ(onLinux.status, 0) << c.name << ": " << onLinux.err;
    for (const char* args : {"step", "step --kernels=baseline"}) {
      const SimResult windows = RunSim(args, c.input);
      ASSERT_EQ(windows.status, 0) << c.name << ": " << windows.err;
      EXPECT_TRUE(windows.crlf) << "Windows line ends";
      EXPECT_EQ(windows.out, onLinux.out) << c.name << ", Windows " << args;
    }
  }
}

}  // namespace
