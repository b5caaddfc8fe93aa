// One physics, whichever build runs it: the same tarvennix-sim step cases
// through every kernel path of the Linux build and, when TARVENNIX_SIM_EXE
// names it, through the Windows build's (under Wine), every value compared to
// the bit as the drivers print it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "simulation/kernel_paths.h"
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

// One of the kinds of table where two builds could part: planets stacked
// exactly on one another, pairs whose radii add up to their distance give or
// take a few steps of a float, and values at the ends of the float range.
StepCase Generated(int index) {
  std::mt19937 rng(static_cast<unsigned>(9000 + index));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int kind = index % 3;
  const int count = 2 + pick(kind == 0 ? 150 : 60);
  const float G = kind == 2 ? 100000.0f : 100.0f + 20000.0f * unit(rng);
  std::ostringstream in;
  in << std::hexfloat << count << ' ' << G << ' ' << static_cast<float>(1 + pick(10)) << '\n';
  for (int i = 0; i < count; ++i) {
    float x = 0.0f, y = 0.0f, radius = 1.0f + unit(rng), mass = static_cast<float>(1 + pick(4));
    if (kind == 0) {  // a few points, each holding several planets
      x = 7.0f * static_cast<float>(pick(6));
      y = 5.0f * static_cast<float>(pick(4));
    } else if (kind == 1) {  // pairs touching within three steps of a float
      const float left = 10.0f * static_cast<float>(i / 2) + unit(rng);
      y = 13.0f * unit(rng);
      x = left;
      if (i % 2 == 1) {
        x = left + 2.0f * radius;
        for (int step = pick(7) - 3; step != 0; step += step > 0 ? -1 : 1)
          x = std::nextafter(x, step > 0 ? 1e9f : -1e9f);
      }
    } else {  // tiny radii, huge masses, far-off places
      x = std::ldexp(unit(rng) - 0.5f, pick(40) - 20);
      y = std::ldexp(unit(rng) - 0.5f, pick(40) - 20);
      radius = std::ldexp(1.0f, -pick(40));
      mass = std::ldexp(1.0f, pick(60));
    }
    in << x << ' ' << y << ' ' << 10.0f * unit(rng) - 5.0f << ' ' << 10.0f * unit(rng) - 5.0f << ' ' << mass
       << ' ' << radius << '\n';
  }
  for (int f = 0, frames = 1 + pick(8); f < frames; ++f)
    in << (f == 3 ? 1.5f : f == 1 ? 0.0f : 0.001f + 0.019f * unit(rng)) << '\n';
  return {"generated table " + std::to_string(index), in.str()};
}

// Planets far apart on a grid, but for pairs that touch exactly: their
// radii add up to their distance, a whole Pythagorean triple scaled by a
// power of two, in either order, along an axis or off it, so that in double
// rk + rl equals d to the bit. Such a pair does not merge, and in the first
// frame (of 0 s) it is the only pair that could: a path that merged it, or
// that found no overlap where another found one, parts from the others
// there. Later frames pull the pairs together until they merge.
StepCase Touching(int index) {
  std::mt19937 rng(static_cast<unsigned>(7000 + index));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int triples[][3] = {{3, 4, 5},   {4, 3, 5}, {5, 12, 13}, {8, 15, 17},
                            {7, 24, 25}, {1, 0, 1}, {0, 1, 1}};
  const int count = 2 + pick(62);
  const int pairs = 1 + pick(3);
  std::vector<int> partner(count, -1);  // the higher planet of a pair gets its lower one
  std::vector<bool> taken(count, false);
  for (int p = 0; p < pairs; ++p) {
    const int low = pick(count - 1);
    const int high = low + 1 + pick(count - 1 - low);
    if (taken[low] || taken[high]) continue;
    taken[low] = taken[high] = true;
    partner[high] = low;
  }
  std::vector<float> x(count), y(count), radius(count);
  std::ostringstream in;
  in << std::hexfloat << count << ' ' << 100.0f + 20000.0f * unit(rng) << ' '
     << static_cast<float>(1 + pick(10)) << '\n';
  for (int i = 0; i < count; ++i) {
    x[i] = 200.0f * static_cast<float>(i % 8) + static_cast<float>(pick(20));
    y[i] = 200.0f * static_cast<float>(i / 8) + static_cast<float>(pick(20));
    radius[i] = 1.0f + static_cast<float>(pick(4));
    if (const int low = partner[i]; low >= 0) {
      const int* t = triples[pick(7)];
      const float scale = std::ldexp(1.0f, -pick(3));
      const float sx = pick(2) ? -1.0f : 1.0f, sy = pick(2) ? -1.0f : 1.0f;
      // The lower planet's radius a part of the sum, this one the rest.
      const float sum = scale * static_cast<float>(t[2]);
      radius[low] = sum * static_cast<float>(1 + pick(3)) / 4.0f;
      radius[i] = sum - radius[low];
      x[i] = x[low] + sx * scale * static_cast<float>(t[0]);
      y[i] = y[low] + sy * scale * static_cast<float>(t[1]);
    }
  }
  for (int i = 0; i < count; ++i)
    in << x[i] << ' ' << y[i] << ' ' << 4.0f * unit(rng) - 2.0f << ' ' << 4.0f * unit(rng) - 2.0f << ' '
       << static_cast<float>(1 + pick(4)) << ' ' << radius[i] << '\n';
  in << 0.0f << '\n';
  for (int f = 0, frames = pick(6); f < frames; ++f) in << 0.001f + 0.019f * unit(rng) << '\n';
  return {"touching pairs " + std::to_string(index), in.str()};
}

// A pair one of whose pulls, taken as dx * A * (1 / d^3), narrows to
// another float than dx * A / d / d / d (the pairs of
// FastPassesTest.PairsWhoseShortcutWouldRoundTheOtherWay, G 100000), among
// planets far off, in one of the places of a block that the fast path
// takes apart (a block's own rows, a last block of six, a rectangle's
// column in each place of a four), and mirrored across the diagonal so that
// the other axis's pull is the one: a path whose halfway check misses a
// row takes the shortcut's float. No unit test runs in the browser's
// edition; these cases try its kernels' checks.
StepCase RoundingTheOtherWay(int index) {
  struct Planet {
    float x, y, mass;
  };
  const Planet pairs[][2] = {
      {{0x1.06219p+7f, 0x1.24af2p+8f, 0x1.6p+5f}, {0x1.185018p+7f, 0x1.a2c3ep+4f, 0x1p+1f}},
      {{-0x1.760c36p+8f, 0x1.74a2dp+5f, 0x1.28p+5f}, {-0x1.31d134p+8f, 0x1.5ca2fp+7f, 0x1.cp+2f}},
      {{-0x1.263b36p+8f, -0x1.85a894p+8f, 0x1.4p+3f}, {-0x1.078dfp+6f, 0x1.5a263p+5f, 0x1.4p+5f}},
      {{0x1.691fc8p+8f, 0x1.0d10c8p+7f, 0x1.3p+4f}, {0x1.56462p+8f, 0x1.f3a72p+6f, 0x1.38p+5f}},
      {{-0x1.31864p+5f, -0x1.9217ap+4f, 0x1.78p+5f}, {-0x1.ce56p+4f, -0x1.b4eaep+5f, 0x1.7p+4f}},
      {{0x1.644c7cp+8f, 0x1.bb6ap+2f, 0x1.1p+5f}, {-0x1.0a3f58p+8f, -0x1.b6d23ep+7f, 0x1.ap+4f}},
      {{0x1.7fcc28p+7f, -0x1.bed742p+8f, 1}, {0x1.c6e6acp+8f, 0x1.1db47p+7f, 1}},
      {{-0x1.5216fcp+8f, -0x1.dc2bep+8f, 1}, {0x1.97f69p+8f, 0x1.027a14p+8f, 1}},
      {{-0x1.cb2b6p+4f, 0x1.91866p+8f, 1}, {-0x1.beb1bap+8f, -0x1.01b7ep+7f, 1}},
      {{0x1.bba548p+8f, -0x1.1f358ap+8f, 1}, {0x1.d5dcdp+8f, 0x1.b4258p+8f, 1}},
  };
  const int slots[][2] = {{10, 17}, {10, 13}, {11, 12}, {33, 36}, {3, 37}, {1, 34}, {2, 20}, {5, 27}};
  const int count = 38;
  const Planet(&pair)[2] = pairs[index / 2 % 10];
  const bool mirrored = index % 2 == 1;
  const int* slot = slots[index % 8];
  std::ostringstream in;
  in << std::hexfloat << count << ' ' << 100000.0f << " 1\n";
  for (int i = 0; i < count; ++i) {
    float x = 100000.0f + 200.0f * static_cast<float>(i % 8),
          y = 100000.0f + 200.0f * static_cast<float>(i / 8);
    float mass = 1.0f;
    for (int s = 0; s < 2; ++s) {
      if (i != slot[s]) continue;
      x = mirrored ? pair[s].y : pair[s].x;
      y = mirrored ? pair[s].x : pair[s].y;
      mass = pair[s].mass;
    }
    in << x << ' ' << y << " 0 0 " << mass << " 1\n";
  }
  in << 0x1p-6f << '\n';
  return {"a pull that the shortcut rounds the other way " + std::to_string(index), in.str()};
}

std::vector<StepCase> Cases() {
  std::vector<StepCase> cases = {
      Clusters("1000 planets spread out, one frame", 1000, 1000, 400, 1, 1, 1),
      Clusters("300 planets that merge, 200 frames", 300, 100000, 40, 1, 200, 2),
      Clusters("50 planets, 2000 frames", 50, 5000, 80, 1, 2000, 3),
      Clusters("tiny radii: pulls beyond the range of floats", 120, 100000, 1e-3f, 1e-9f, 10, 4),
  };
  for (int i = 0; i < 300; ++i) cases.push_back(Generated(i));
  for (int i = 0; i < 32; ++i) cases.push_back(Touching(i));
  for (int i = 0; i < 40; ++i) cases.push_back(RoundingTheOtherWay(i));
  return cases;
}

// The --kernels= argument of each path this build has and this processor runs.
std::vector<std::string> KernelArguments() {
  std::vector<std::string> arguments;
  for (KernelPath path : BuiltKernelPaths())
    if (KernelPathRuns(path)) arguments.push_back(std::string("step --kernels=") + KernelPathName(path));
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

// The other build's paths these cases step it on: its own choice and the
// baseline; in the browser's edition (a driver for node), which has no unit
// tests to run its paths, every path it lists; under qemu its portable path
// too (under Wine, whose starts are slow, the unit tests run that one).
std::vector<std::string> OtherBuildArguments() {
  std::vector<std::string> arguments = {"step", "step --kernels=baseline"};
  if (SimIsWindows()) return arguments;
  const bool web = std::string(std::getenv("TARVENNIX_SIM_EXE")).find(".js") != std::string::npos;
  const SimResult listed = RunSim("kernels", "");
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);)
    if (line != "baseline" && (web || line == "portable")) arguments.push_back("step --kernels=" + line);
  return arguments;
}

TEST(CrossBuild, TheOtherBuildsDriverStepsExactlyAsThisOne) {
  if (!SimIsOtherBuild()) GTEST_SKIP() << "no other build given (TARVENNIX_SIM_EXE)";
  const std::vector<std::string> arguments = OtherBuildArguments();
  if (!SimIsWindows()) {
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "step --kernels=portable"), arguments.end())
        << "the other build lists no portable path";
  }
  int differing = 0;
  for (const StepCase& c : Cases()) {
    const SimResult here = RunLinuxSim("step", c.input);
    ASSERT_EQ(here.status, 0) << c.name << ": " << here.err;
    for (const std::string& args : arguments) {
      const SimResult other = RunSim(args, c.input);
      ASSERT_EQ(other.status, 0) << c.name << ": " << other.err;
      if (SimIsWindows()) EXPECT_TRUE(other.crlf) << "Windows line ends";
      if (other.out != here.out) ++differing;
      EXPECT_EQ(other.out, here.out) << c.name << ", other build, " << args;
    }
  }
  std::printf("%zu step cases through the other build on %zu paths: %d outputs differ\n", Cases().size(),
              arguments.size(), differing);
}

}  // namespace
