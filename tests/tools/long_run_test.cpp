// The headless driver over 100 000 frames of random clusters with realistic
// frame times and a few long pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim_process.h"

namespace {

// Builds the driver's whole input as text while adding up the masses, runs it once, then parses
// the printed table. Merging adds masses together, so planets may vanish but the sum must not
// change.
TEST(LongRun, HundredThousandFramesStayFiniteAndKeepTheMass) {
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> mass(1, 4);
  const int clusters = 3, perCluster = 60;
  std::ostringstream input;
  input << clusters * perCluster << " 150 2\n";
  long long totalMass = 0;
  for (int c = 0; c < clusters; ++c) {
    const float cx = 300.0f + 250.0f * unit(rng), cy = 300.0f + 250.0f * unit(rng);
    const float drift = 20.0f * unit(rng);
    for (int i = 0; i < perCluster; ++i) {
      // Whole masses of 1 to 4 keep the total at 720 or less, which a float holds exactly, so the
      // checks below can compare without a tolerance.
      const int m = mass(rng);
      totalMass += m;
      input << std::hexfloat << cx + 120.0f * unit(rng) << ' ' << cy + 120.0f * unit(rng) << ' '
            << drift + 15.0f * unit(rng) << ' ' << 15.0f * unit(rng) << ' ' << static_cast<float>(m) << ' '
            << 1.0f << '\n';
    }
  }
  std::uniform_real_distribution<float> frame(0.001f, 0.020f);
  const int frames = 100000;
  // The pause of 1.5 falls on frames 19999, 39999 and so on to 99999, five in all.
  for (int f = 0; f < frames; ++f) input << std::hexfloat << (f % 20000 == 19999 ? 1.5f : frame(rng)) << '\n';

  const SimResult r = RunSim("step", input.str());
  ASSERT_EQ(r.status, 0) << "driver failed: " << r.err;

  std::istringstream out(r.out);
  int count = 0;
  ASSERT_TRUE(out >> count);
  EXPECT_GE(count, 1);
  EXPECT_LE(count, clusters * perCluster);
  double massSum = 0;
  for (int i = 0; i < count; ++i) {
    std::string fields[9];
    // Read as text because stream extraction into a double does not reliably take hex floats;
    // strtod does, and also turns "nan" into a value that isfinite rejects.
    for (std::string& field : fields) ASSERT_TRUE(out >> field) << "slot " << i;
    for (const std::string& field : fields) {
      const double value = std::strtod(field.c_str(), nullptr);
      ASSERT_TRUE(std::isfinite(value)) << "slot " << i << ": " << field;
    }
    // Field 4 is the mass, after x, y, vx and vy.
    const double m = std::strtod(fields[4].c_str(), nullptr);
    EXPECT_EQ(m, std::floor(m)) << "slot " << i << " mass " << fields[4];
    massSum += m;
  }
  EXPECT_EQ(massSum, static_cast<double>(totalMass));
  std::printf("%d frames: %d of %d planets left, total mass %.0f\n", frames, count, clusters * perCluster,
              massSum);
}

}  // namespace
