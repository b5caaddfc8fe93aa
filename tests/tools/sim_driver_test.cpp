// The headless driver as other tools meet it: a process, text in, text out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/frame.h"
#include "editions/game_window.h"
#include "simulation/kernel_table.h"
#include "simulation/random.h"
#include "simulation/scatter.h"
#include "tools/sim_process.h"

namespace {

using Result = SimResult;

TEST(SimDriver, StepsFramesAndPrintsHexFloats) {
  // Hex-float and decimal input alike; the merging pair after one frame of 0 s,
  // the pulled pair after half a second.
  const Result merged = RunSim("step", "2 0x1.9p+6 3\n0 0 2 0 1 10\n5 0 0 4 0x1p0 10\n0\n");
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out,
            "1\n0x1.4p+1 0x0p+0 0x1p+0 0x1p+1 0x1p+1 0x1.932cbep+3 0x1.2e618ep+5 0x1.4p+1 0x0p+0\n");

  const Result pulled = RunSim("step", "2 125 1  0 0 0 0 1 1  3 4 0 0 2 1  0.5");
  EXPECT_EQ(pulled.status, 0) << pulled.err;
  EXPECT_EQ(pulled.out,
            "2\n0x1.8p+0 0x1p+1 0x1.8p+1 0x1p+2 0x1p+0 0x1p+0 0x1p+0 0x1.8p+0 0x1p+1\n"
            "0x1.2p+1 0x1.8p+1 -0x1.8p+0 -0x1p+1 0x1p+1 0x1p+0 0x1p+0 0x1.2p+1 0x1.8p+1\n");
  EXPECT_EQ(pulled.err, "");
}

TEST(SimDriver, EveryNanIsWrittenOneWay) {
  // Two massless planets on top of each other: the merge divides 0 by 0, which
  // x86 makes a negative NaN and ARM a positive one, and C libraries print
  // differently.
  const Result r = RunSim("step", "2 100 1\n0 0 0 0 0 1\n1 0 0 0 0 1\n0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\nnan nan nan nan 0x0p+0 0x1.428a3p+0 0x1.428a3p+0 nan nan\n");
}

TEST(SimDriver, ScatterMatchesTheProgramsOwnScatter) {
  if (SimIsWindows()) GTEST_SKIP() << "the Windows build draws from the Windows generator";
  const Result r = RunSim("scatter 4242 25 5 2 3", "");
  ASSERT_EQ(r.status, 0) << r.err;

  static PlanetTable table;
  GameWindow window;
  RunSettings settings{0.0f, 5.0f, 2.0f, 3.0f};
  table.count = 25;
  SetRandomSeed(4242);
  ScatterPlanets(table, settings, window);
  const int next = std::rand();

  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "25");
  for (int i = 0; i < 25; ++i) {
    std::getline(lines, line);
    const MiniPlanet& p = table.planets[i];
    char want[512];
    std::snprintf(want, sizeof want, "%a %a %a %a %a %a %a %a %a", p.position.x, p.position.y, p.vx, p.vy,
                  p.mass, table.radii[i], 6.0, 0.0, 0.0);
    EXPECT_EQ(line, want) << "slot " << i;
  }
  std::getline(lines, line);
  EXPECT_EQ(line, std::to_string(next));
  EXPECT_FALSE(std::getline(lines, line));
}

// The reference platform's generator, the Windows C runtime's rand():
// RAND_MAX 32767, state * 214013 + 2531011, bits 16 to 30.
struct WindowsRand {
  std::uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

TEST(SimDriver, OnWindowsScatterDrawsFromTheReferenceGenerator) {
  if (!SimIsWindows()) GTEST_SKIP() << "the Linux build draws from glibc";
  EXPECT_EQ(WindowsRand{1}.Next(), 41);
  for (int count : {1, 2, 7, 300}) {
    // Each planet: a reseed value below 100001 (all of 0..32767 here), then
    // four draws from the reseeded generator.
    WindowsRand rand{1};
    for (int i = 0; i < count; ++i) {
      rand = WindowsRand{static_cast<std::uint32_t>(rand.Next() % 100001)};
      for (int draw = 0; draw < 4; ++draw) rand.Next();
    }
    const Result r = RunSim("scatter 1 " + std::to_string(count) + " 0 1 1", "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.crlf);
    const std::size_t last = r.out.rfind('\n', r.out.size() - 2);
    EXPECT_EQ(r.out.substr(last + 1), std::to_string(rand.Next()) + "\n") << count << " planets";
  }
}

// The table a scatter of count planets from seed makes (twins stacked on
// each other among them), as step's input, then frames frames of 3 ms.
std::string ScatteredRun(std::uint32_t seed, int count, int frames) {
  static PlanetTable table;
  GameWindow window;
  const RunSettings settings{1000.0f, 20.0f, 1.0f, 2.0f};
  table.count = count;
  SetRandomSeed(seed);
  ScatterPlanets(table, settings, window);
  std::string input = std::to_string(count) + " 1000 2\n";
  char line[256];
  for (int i = 0; i < count; ++i) {
    const MiniPlanet& p = table.planets[i];
    std::snprintf(line, sizeof line, "%a %a %a %a %a %a\n", p.position.x, p.position.y, p.vx, p.vy, p.mass,
                  table.radii[i]);
    input += line;
  }
  for (int f = 0; f < frames; ++f) input += "0.003\n";
  return input;
}

TEST(SimDriver, ThePlainLoopsStepAsThePassesDo) {
  // The pinned merge and pull above, then a scatter whose twins merge in the
  // first frame and whose rest pull for nine more.
  struct Case {
    const char* name;
    std::string input, want;
  } cases[] = {
      {"merged pair", "2 0x1.9p+6 3\n0 0 2 0 1 10\n5 0 0 4 0x1p0 10\n0\n",
       "1\n0x1.4p+1 0x0p+0 0x1p+0 0x1p+1 0x1p+1 0x1.932cbep+3 0x1.2e618ep+5 0x1.4p+1 0x0p+0\n"},
      {"pulled pair", "2 125 1  0 0 0 0 1 1  3 4 0 0 2 1  0.5",
       "2\n0x1.8p+0 0x1p+1 0x1.8p+1 0x1p+2 0x1p+0 0x1p+0 0x1p+0 0x1.8p+0 0x1p+1\n"
       "0x1.2p+1 0x1.8p+1 -0x1.8p+0 -0x1p+1 0x1p+1 0x1p+0 0x1p+0 0x1.2p+1 0x1.8p+1\n"},
      {"scatter of 400 from seed 3, ten frames", ScatteredRun(3, 400, 10), ""},
  };
  for (Case& c : cases) {
    if (c.want.empty()) {
      const Result passes = RunSim("step", c.input);
      ASSERT_EQ(passes.status, 0) << c.name << ": " << passes.err;
      c.want = passes.out;
    }
    const Result plain = RunSim("step --plain", c.input);
    ASSERT_EQ(plain.status, 0) << c.name << ": " << plain.err;
    EXPECT_EQ(plain.out, c.want) << c.name;
    EXPECT_EQ(plain.err, "") << c.name;
  }
}

TEST(SimDriver, KernelsNamesEveryPathThatStepTakesHere) {
  const Result listed = RunSim("kernels", "");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  std::vector<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "baseline") << "the table's first row, which every processor runs";

  // This build's driver lists exactly the rows this process can run.
  if (!SimIsOtherBuild()) {
    std::vector<std::string> here;
    for (int i = 0; i < BuiltKernelPathCount(); ++i)
      if (KernelPathRuns(BuiltKernelPath(i))) here.push_back(KernelPathName(BuiltKernelPath(i)));
    EXPECT_EQ(names, here);
  }
  // The processor's own choice is one of them: for this build, the row this
  // process takes (which ProcessorRow checks against CPUID).
  const Result own = RunSim("kernels --chosen", "");
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.err, "");
  ASSERT_FALSE(own.out.empty());
  EXPECT_NE(std::find(names.begin(), names.end(), own.out.substr(0, own.out.size() - 1)), names.end())
      << own.out;
  if (!SimIsOtherBuild()) EXPECT_EQ(own.out, std::string(KernelPathName(ProcessorKernels().path)) + "\n");
  // Each name steps the table as the processor's choice does.
  const std::string input = ScatteredRun(7, 200, 3);
  const Result chosen = RunSim("step", input);
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  for (const std::string& name : names) {
    const Result forced = RunSim("step --kernels=" + name, input);
    EXPECT_EQ(forced.status, 0) << name << ": " << forced.err;
    EXPECT_EQ(forced.out, chosen.out) << name;
  }
}

TEST(SimDriver, ReadsValuesBelowTheFloatsRoundedAsEveryBuildDoes) {
  // Between the floats and zero a value rounds to the nearest subnormal or
  // to zero, in hex as in decimal: 1.5 times the least subnormal is a tie,
  // which goes to the even 2; 8e-46 is above half the least, 1e-46 below.
  // (glibc's strtof says ERANGE for these, Windows' and the browser's do not.)
  const Result r = RunSim("step",
                          "3 100 1\n0x1.8p-149 1e-46 0 0 1 1\n100 -0x1.8p-149 0 0 1 1\n200 8e-46 0 0 1 1\n0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "3\n"
            "0x1p-148 0x0p+0 0x0p+0 0x0p+0 0x1p+0 0x1p+0 0x1p+0 0x1p-148 0x0p+0\n"
            "0x1.9p+6 -0x1p-148 0x0p+0 0x0p+0 0x1p+0 0x1p+0 0x1p+0 0x1.9p+6 -0x1p-148\n"
            "0x1.9p+7 0x1p-149 0x0p+0 0x0p+0 0x1p+0 0x1p+0 0x1p+0 0x1.9p+7 0x1p-149\n");
}

TEST(SimDriver, BadInputIsRefusedWithStatusTwo) {
  struct Case {
    const char* args;
    const char* input;
  } cases[] = {
      {"step", ""},                                                // no count
      {"step", "0 100 1"},                                         // count below 1
      {"step", "1001 100 1"},                                      // count above 1000
      {"step", "2.5 100 1"},                                       // count not whole
      {"step", "2 100 1 0 0 0 0 1 1"},                             // a planet short
      {"step", "1 100 1 0 0 0 0 1 1 fast"},                        // unreadable frame time
      {"step", "1 1e99 1 0 0 0 0 1 1"},                            // G beyond a float
      {"step", "1 100 1 -0x1p+128 0 0 0 1 1"},                     // x beyond a float, in hex
      {"jump", ""},                                                // unknown verb
      {"", ""},                                                    // no verb
      {"scatter 1 2 3 4", ""},                                     // too few arguments
      {"scatter x 2 0 1 1", ""},                                   // unreadable seed
      {"scatter 1 1001 0 1 1", ""},                                // count out of range
      {"step --fast", "1 100 1 0 0 0 0 1 1"},                      // unknown option
      {"step --plain --kernels=baseline", "1 100 1 0 0 0 0 1 1"},  // two options
      {"step --plain=yes", "1 100 1 0 0 0 0 1 1"},                 // an option that takes no value
      {"kernels all", ""},                                         // kernels takes no other argument
      {"kernels --chosen all", ""},                                // nor one after --chosen
  };
  for (const Case& c : cases) {
    const Result r = RunSim(c.args, c.input);
    EXPECT_EQ(r.status, 2) << c.args << " / " << c.input;
    EXPECT_EQ(r.out, "") << c.args << " / " << c.input;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
