// The program's merge and gravity passes against the plain pair loops, frame
// after frame on the same tables, compared bit for bit, on each build of the
// kernels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "simulation/gravity_pass.h"
#include "simulation/kernel_paths.h"
#include "simulation/merge_pass.h"
#include "simulation/move_pass.h"
#include "simulation/physics_step.h"
#include "simulation/random.h"
#include "simulation/reference_passes.h"
#include "simulation/scatter.h"
#include "simulation/table_fixture.h"

namespace {

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every stored value of a live slot, as the driver prints them.
std::array<float, 9> Fields(const PlanetTable& table, int i) {
  const MiniPlanet& p = table.planets[i];
  const PlanetDisc& disc = table.discs[i];
  return {p.position.x,         p.position.y,        p.vx, p.vy, p.mass, table.radii[i], disc.DrawnRadius(),
          disc.getPosition().x, disc.getPosition().y};
}

::testing::AssertionResult SameTables(const PlanetTable& fast, const PlanetTable& plain) {
  if (fast.count != plain.count)
    return ::testing::AssertionFailure() << "count " << fast.count << " vs " << plain.count;
  for (int i = 0; i < fast.count; ++i) {
    const std::array<float, 9> got = Fields(fast, i), want = Fields(plain, i);
    for (int f = 0; f < 9; ++f)
      if (!SameFloat(got[f], want[f]))
        return ::testing::AssertionFailure()
               << "slot " << i << " field " << f << ": " << Hex(got[f]) << " vs " << Hex(want[f]);
  }
  return ::testing::AssertionSuccess();
}

class FastPassesTest : public OnEachKernelPath<> {
 protected:
  // Runs both tables through the same frames; returns how many merges the
  // frames made, so a scenario can show that it exercised them.
  int RunFrames(const std::vector<float>& frameTimes) {
    other = table;
    for (int i = 0; i < other.count; ++i)
      other.planets[i].BindWindow(table.planets[i].window == &slowWindow ? plainSlowWindow : plainWindow);
    const int start = table.count;
    for (std::size_t f = 0; f < frameTimes.size(); ++f) {
      window.SetFrameTime(frameTimes[f]);
      plainWindow.SetFrameTime(frameTimes[f]);
      slowWindow.SetFrameTime(frameTimes[f] * 0.375f);
      plainSlowWindow.SetFrameTime(frameTimes[f] * 0.375f);
      MergePass(table, settings, physics);
      ReferenceMergePass(other, settings);
      EXPECT_TRUE(SameTables(table, other)) << "after the merge pass of frame " << f;
      GravityPass(table, settings, physics);
      ReferenceGravityPass(other, settings);
      EXPECT_TRUE(SameTables(table, other)) << "after the gravity pass of frame " << f;
      if (::testing::Test::HasFailure()) return 0;
      MovePass(table);
      MovePass(other);
    }
    return start - table.count;
  }

  void Cluster(int count, float spread, float speed, float radiusLow, float radiusHigh, std::mt19937& rng) {
    std::normal_distribution<float> position(0.0f, spread);
    std::uniform_real_distribution<float> velocity(-speed, speed), radius(radiusLow, radiusHigh);
    std::uniform_int_distribution<int> mass(1, 4);
    table.count = count;
    for (int i = 0; i < count; ++i) {
      MiniPlanet& p = table.planets[i];
      p.position = Vector2f(position(rng), position(rng));
      p.SetVelocity(velocity(rng), velocity(rng));
      p.mass = static_cast<float>(mass(rng));
      p.BindWindow(window);
      table.radii[i] = radius(rng);
      BuildPlanetDisc(table, i, settings.displayScale);
    }
  }

  static std::vector<float> FrameTimes(int frames, std::mt19937& rng) {
    std::uniform_real_distribution<float> t(0.001f, 0.02f);
    std::vector<float> times;
    for (int f = 0; f < frames; ++f)
      times.push_back(f % 17 == 16 ? 2.0f : t(rng));  // now and then a long pause
    return times;
  }

  static PlanetTable table, other;
  GameWindow window, plainWindow;
  GameWindow slowWindow, plainSlowWindow;  // for planets whose frame time differs
  RunSettings settings{1000.0f, 10.0f, 1.0f, 2.0f};
};
PlanetTable FastPassesTest::table;
PlanetTable FastPassesTest::other;

TEST_P(FastPassesTest, DenseClustersThatMergeALot) {
  std::mt19937 rng(1);
  for (int round = 0; round < 4; ++round) {
    settings.G = round % 2 ? 100000.0f : 300.0f;
    Cluster(300, 40.0f, 30.0f, 0.5f, 3.0f, rng);
    EXPECT_GT(RunFrames(FrameTimes(40, rng)), 20);
  }
}

TEST_P(FastPassesTest, AThousandScatteredPlanetsAtEverySpeed) {
  std::mt19937 rng(2);
  for (float speed : {0.0f, 50.0f, 200.0f}) {  // speed 0 makes velocities of -0
    settings = RunSettings{100000.0f, speed, 1.0f, 3.0f};
    table.count = 1000;
    SetRandomSeed(static_cast<std::uint32_t>(rng()));
    ScatterPlanets(table, settings, window);
    // Planets strewn from a repeated reseed lie exactly on their twins.
    EXPECT_GT(RunFrames(FrameTimes(20, rng)), 0);
  }
}

TEST_P(FastPassesTest, PlanetsWhoseWindowsGiveThemOtherFrameTimes) {
  // Each planet reads its frame time through its own window: one planet in
  // three here through a window whose time is 0.375 of the others', so that
  // a pass that took one planet's time for another's would differ.
  // Once with masses of 1 to 4, once with every mass the same, as a run's
  // are until its first merge, and radii too small for any pair to merge or
  // overlap, so that the fast path meets no pair it must divide for that.
  for (const bool equalMasses : {false, true}) {
    std::mt19937 rng(9);
    Cluster(300, 200.0f, 10.0f, equalMasses ? 0.01f : 0.3f, equalMasses ? 0.02f : 0.6f, rng);
    if (equalMasses)
      for (int i = 0; i < table.count; ++i) table.planets[i].mass = 1.0f;
    for (int i = 1; i < table.count; i += 3) table.planets[i].BindWindow(slowWindow);
    RunFrames(FrameTimes(10, rng));
  }
}

TEST_P(FastPassesTest, SharedCoordinatesAndPairsAtDistanceZero) {
  // Whole-number grid: many pairs with dx or dy exactly 0, pulls of exactly 0
  // and pairs that merge onto their neighbours.
  table.count = 0;
  for (int gx = 0; gx < 20; ++gx) {
    for (int gy = 0; gy < 20; ++gy) {
      const int i = table.count++;
      table.planets[i].position = Vector2f(static_cast<float>(gx * 3), static_cast<float>(gy * 3));
      table.planets[i].SetVelocity(-0.0f, (gx + gy) % 3 == 0 ? -0.0f : 0.0f);
      table.planets[i].mass = 1.0f;
      table.planets[i].BindWindow(window);
      table.radii[i] = (gx * gy) % 7 == 0 ? 1.6f : 0.25f;
      BuildPlanetDisc(table, i, 1.0f);
    }
  }
  std::mt19937 rng(3);
  EXPECT_GT(RunFrames(FrameTimes(30, rng)), 10);
}

TEST_P(FastPassesTest, PullsBeyondTheRangeOfFloats) {
  // Tiny radii let pairs come very close without merging: pulls overflow,
  // underflow to subnormals, or are not numbers at all.
  std::mt19937 rng(4);
  settings.G = 100000.0f;
  Cluster(200, 1e-3f, 1.0f, 1e-9f, 1e-6f, rng);
  table.planets[7].position = table.planets[3].position;  // distance 0
  table.planets[9].position.x = std::numeric_limits<float>::quiet_NaN();
  table.planets[11].position = Vector2f(3e30f, -3e30f);
  table.planets[12].mass = 3e38f;
  EXPECT_GT(RunFrames(FrameTimes(10, rng)), 0);  // the pair at distance 0 at least
}

TEST_P(FastPassesTest, NearlyTouchingPairsAreScreenedExactly) {
  // Radii that add up to the distance, give or take one step of a float.
  table.count = 0;
  for (int i = 0; i < 200; ++i) {
    const float x = static_cast<float>(i) * 10.0f;
    const float distance = 0.5f + 0.01f * i;
    const int a = table.count++;
    const int b = table.count++;
    table.planets[a].position = Vector2f(x, 0.0f);
    table.planets[b].position = Vector2f(x + distance, 0.0f);
    for (int s : {a, b}) {
      table.planets[s].SetVelocity(0.0f, 0.0f);
      table.planets[s].mass = 1.0f;
      table.planets[s].BindWindow(window);
      BuildPlanetDisc(table, s, 1.0f);
    }
    const float half = distance / 2;
    table.radii[a] = half;
    table.radii[b] = i % 3 == 0 ? std::nextafter(half, 0.0f) : i % 3 == 1 ? half : std::nextafter(half, 1.0f);
  }
  settings.G = 100.0f;
  // One pair in three has radii a step too large: those merge, no other.
  const int merges = RunFrames({0.0f, 0.0f});
  EXPECT_GT(merges, 50);
  EXPECT_LT(merges, 100);
}

TEST_P(FastPassesTest, PairsAtTheEdgeOfMergingInEveryDirection) {
  // Each pair as close to the edge of merging as floats allow, one on each
  // side of it, in sixteen directions and eight more: the merge test's
  // outcome, worked out from its formula in edge_pair_cases.py (beside this
  // file), which found them. Off the axes the screen's float squares round
  // apart, and many of the merging pairs pass the screen only by its margin.
  // The last two have radii whose sum squared is past the largest float, as
  // is their squared distance: the screen passes both, the nearer merges.
  struct Planet {
    float x, y, radius;
  };
  struct EdgePair {
    Planet a, b;
    bool merges;
  };
  const EdgePair pairs[] = {
      {{0x0p+0f, 0x0p+0f, 0x1.a255ap+5f},
       {0x1.eee512p+4f, 0x1.8f9ebcp+6f, 0x1.a255a2p+5f},
       true},  // found by hand; only the margin lets it through
      {{-0x1.3540cp+11f, -0x1.e559e6p+10f, 0x1.a369p+2f},
       {-0x1.32123ap+11f, -0x1.e559f6p+10f, 0x1.2e692ap+4f},
       true},  // 0 degrees
      {{-0x1.3540cp+11f, -0x1.6859e6p+10f, 0x1.a369p+2f},
       {-0x1.321238p+11f, -0x1.6859e6p+10f, 0x1.2e692ap+4f},
       false},  // 0 degrees
      {{-0x1.627c84p+10f, -0x1.f5802ap+10f, 0x1.d6babcp+5f},
       {-0x1.4f3fc6p+10f, -0x1.ed884p+10f, 0x1.872b2ap+4f},
       true},  // 22 degrees; only the margin lets it through
      {{-0x1.627c84p+10f, -0x1.78802ap+10f, 0x1.d6babcp+5f},
       {-0x1.4f3fcap+10f, -0x1.708836p+10f, 0x1.872b2ap+4f},
       false},  // 22 degrees
      {{-0x1.a2c0aap+8f, -0x1.0451dcp+11f, 0x1.c03062p+5f},
       {-0x1.5c4b42p+8f, -0x1.f70656p+10f, 0x1.5cf648p+5f},
       true},  // 45 degrees; only the margin lets it through
      {{-0x1.a2c0aap+8f, -0x1.8ba3b8p+10f, 0x1.c03062p+5f},
       {-0x1.5c4b3p+8f, -0x1.7a065ap+10f, 0x1.5cf648p+5f},
       false},  // 45 degrees
      {{0x1.ce56eap+8f, -0x1.f9f06cp+10f, 0x1.96f686p+5f},
       {0x1.f6859cp+8f, -0x1.e1afep+10f, 0x1.b10c3ep+5f},
       true},  // 68 degrees; only the margin lets it through
      {{0x1.ce56eap+8f, -0x1.7cf06cp+10f, 0x1.96f686p+5f},
       {0x1.f6858ap+8f, -0x1.64afdep+10f, 0x1.b10c3ep+5f},
       false},  // 68 degrees
      {{0x1.686978p+10f, -0x1.e2762p+10f, 0x1.d11a96p+5f},
       {0x1.686968p+10f, -0x1.cbf1d2p+10f, 0x1.fede8ap+4f},
       true},  // 90 degrees
      {{0x1.686978p+10f, -0x1.65762p+10f, 0x1.d11a96p+5f},
       {0x1.686978p+10f, -0x1.4ef1dp+10f, 0x1.fede8ap+4f},
       false},  // 90 degrees
      {{0x1.393bd4p+11f, -0x1.0281bcp+11f, 0x1.a1a798p+3f},
       {0x1.36c792p+11f, -0x1.f92a46p+10f, 0x1.31fb0ep+5f},
       true},  // 112 degrees; only the margin lets it through
      {{0x1.393bd4p+11f, -0x1.880378p+10f, 0x1.a1a798p+3f},
       {0x1.36c79ep+11f, -0x1.7c2a3cp+10f, 0x1.31fb0ep+5f},
       false},  // 112 degrees
      {{-0x1.39301p+11f, -0x1.0a67dep+10f, 0x1.a73a08p+5f},
       {-0x1.4324ap+11f, -0x1.ecfd62p+9f, 0x1.ddd4aap+5f},
       true},  // 135 degrees; only the margin lets it through
      {{-0x1.39301p+11f, -0x1.1acfbcp+9f, 0x1.a73a08p+5f},
       {-0x1.4324a4p+11f, -0x1.e5fae2p+8f, 0x1.ddd4aap+5f},
       false},  // 135 degrees
      {{-0x1.86f2fep+10f, -0x1.073a4cp+10f, 0x1.41afeep+5f},
       {-0x1.9b3d64p+10f, -0x1.fda55ap+9f, 0x1.7d1c7ep+5f},
       true},  // 158 degrees; only the margin lets it through
      {{-0x1.86f2fep+10f, -0x1.147498p+9f, 0x1.41afeep+5f},
       {-0x1.9b3d6ap+10f, -0x1.03a576p+9f, 0x1.7d1c7ep+5f},
       false},  // 158 degrees
      {{-0x1.06bf98p+9f, -0x1.e3cc94p+9f, 0x1.a974b8p+5f},
       {-0x1.333ddp+9f, -0x1.e3cca4p+9f, 0x1.1e6ed8p+5f},
       true},  // 180 degrees
      {{-0x1.06bf98p+9f, -0x1.d39928p+8f, 0x1.a974b8p+5f},
       {-0x1.333dd2p+9f, -0x1.d39928p+8f, 0x1.1e6ed8p+5f},
       false},  // 180 degrees
      {{0x1.e8163p+8f, -0x1.d8b274p+9f, 0x1.7b4228p+5f},
       {0x1.903d9p+8f, -0x1.eae404p+9f, 0x1.7d6a0ap+5f},
       true},  // 202 degrees; only the margin lets it through
      {{0x1.e8163p+8f, -0x1.bd64e8p+8f, 0x1.7b4228p+5f},
       {0x1.903d94p+8f, -0x1.e1c812p+8f, 0x1.7d6a0ap+5f},
       false},  // 202 degrees
      {{0x1.716b86p+10f, -0x1.0088b8p+10f, 0x1.3e16a8p+5f},
       {0x1.61c214p+10f, -0x1.10320cp+10f, 0x1.86ad7ap+5f},
       true},  // 225 degrees; only the margin lets it through
      {{0x1.716b86p+10f, -0x1.07117p+9f, 0x1.3e16a8p+5f},
       {0x1.61c222p+10f, -0x1.266436p+9f, 0x1.86ad7ap+5f},
       false},  // 225 degrees
      {{0x1.3b6822p+11f, -0x1.cd3ca4p+9f, 0x1.9c3366p+5f},
       {0x1.371ebap+11f, -0x1.f6a20ep+9f, 0x1.30b5bcp+5f},
       true},  // 247 degrees; only the margin lets it through
      {{0x1.3b6822p+11f, -0x1.a67948p+8f, 0x1.9c3366p+5f},
       {0x1.371ecp+11f, -0x1.f9443p+8f, 0x1.30b5bcp+5f},
       false},  // 247 degrees
      {{-0x1.3860f6p+11f, 0x1.b1818ap+3f, 0x1.eefbc2p+2f},
       {-0x1.386106p+11f, -0x1.64c9bep+5f, 0x1.934aa8p+5f},
       true},  // 270 degrees
      {{-0x1.3860f6p+11f, 0x1.00c606p+9f, 0x1.eefbc2p+2f},
       {-0x1.3860f6p+11f, 0x1.c766c6p+8f, 0x1.934aa8p+5f},
       false},  // 270 degrees
      {{-0x1.89aa5ep+10f, 0x1.880e9p+6f, 0x1.df9488p+4f},
       {-0x1.856176p+10f, 0x1.c517a4p+5f, 0x1.da04eap+3f},
       true},  // 292 degrees; only the margin lets it through
      {{-0x1.89aa5ep+10f, 0x1.2b01d2p+9f, 0x1.df9488p+4f},
       {-0x1.85616ap+10f, 0x1.165184p+9f, 0x1.da04eap+3f},
       false},  // 292 degrees
      {{-0x1.b87714p+8f, 0x1.290506p+1f, 0x1.dd04e6p+5f},
       {-0x1.8ae408p+8f, -0x1.5a082cp+5f, 0x1.34c5fcp+2f},
       true},  // 315 degrees; only the margin lets it through
      {{-0x1.b87714p+8f, 0x1.f6520ap+8f, 0x1.dd04e6p+5f},
       {-0x1.8ae406p+8f, 0x1.c8befcp+8f, 0x1.34c5fcp+2f},
       false},  // 315 degrees
      {{0x1.ead02ap+8f, 0x1.d0e46ep+2f, 0x1.a08a1p+5f},
       {0x1.13431ap+9f, -0x1.1781d2p+4f, 0x1.920766p+3f},
       true},  // 338 degrees; only the margin lets it through
      {{0x1.ead02ap+8f, 0x1.fb4392p+8f, 0x1.a08a1p+5f},
       {0x1.13431cp+9f, 0x1.e287ecp+8f, 0x1.920766p+3f},
       false},  // 338 degrees
      {{0x1.733c7p+10f, 0x1.001e5ep+6f, 0x1.921698p+4f},
       {0x1.668e2cp+10f, 0x1.3eb444p+6f, 0x1.bf3652p+4f},
       true},  // 163 degrees; only the margin lets it through
      {{0x1.733c7p+10f, 0x1.1a03ccp+9f, 0x1.921698p+4f},
       {0x1.668e2ap+10f, 0x1.21d67cp+9f, 0x1.bf3652p+4f},
       false},  // 163 degrees
      {{0x1.313c56p+11f, -0x1.a04c1ep+4f, 0x1.2de9fap+3f},
       {0x1.2d508ap+11f, -0x1.331778p+5f, 0x1.848b2cp+4f},
       true},  // 202 degrees; only the margin lets it through
      {{0x1.313c56p+11f, 0x1.d9fb3ep+8f, 0x1.2de9fap+3f},
       {0x1.2d508ap+11f, 0x1.cd9d1p+8f, 0x1.848b2cp+4f},
       false},  // 202 degrees
      {{-0x1.3d3fa2p+11f, 0x1.10b172p+10f, 0x1.106a6cp+5f},
       {-0x1.334f42p+11f, 0x1.0670aap+10f, 0x1.bb4f5ep+5f},
       true},  // 333 degrees; only the margin lets it through
      {{-0x1.3d3fa2p+11f, 0x1.8db172p+10f, 0x1.106a6cp+5f},
       {-0x1.334f3cp+11f, 0x1.8370cp+10f, 0x1.bb4f5ep+5f},
       false},  // 333 degrees
      {{-0x1.7f5924p+10f, 0x1.d127d8p+9f, 0x1.c8ca4p+5f},
       {-0x1.988ddp+10f, 0x1.dc354cp+9f, 0x1.70f3cap+5f},
       true},  // 168 degrees; only the margin lets it through
      {{-0x1.7f5924p+10f, 0x1.6593ecp+10f, 0x1.c8ca4p+5f},
       {-0x1.988dd4p+10f, 0x1.6b1a94p+10f, 0x1.70f3cap+5f},
       false},  // 168 degrees
      {{-0x1.de1eeep+8f, 0x1.f860fap+9f, 0x1.6268aep+5f},
       {-0x1.156f06p+9f, 0x1.f67ca6p+9f, 0x1.044f2cp+5f},
       true},  // 183 degrees; only the margin lets it through
      {{-0x1.de1eeep+8f, 0x1.79307cp+10f, 0x1.6268aep+5f},
       {-0x1.156f04p+9f, 0x1.783e3cp+10f, 0x1.044f2cp+5f},
       false},  // 183 degrees
      {{0x1.09b6fp+9f, 0x1.c92dd4p+9f, 0x1.b19de2p+5f},
       {0x1.df34f4p+8f, 0x1.b9344ep+9f, 0x1.c12c16p+2f},
       true},  // 211 degrees; only the margin lets it through
      {{0x1.09b6fp+9f, 0x1.6196eap+10f, 0x1.b19de2p+5f},
       {0x1.df350ap+8f, 0x1.599a1ep+10f, 0x1.c12c16p+2f},
       false},  // 211 degrees
      {{0x1.852ed4p+10f, 0x1.e349dp+9f, 0x1.e1d15cp+3f},
       {0x1.8aa324p+10f, 0x1.fc594ap+9f, 0x1.3cda9ep+5f},
       true},  // 66 degrees; only the margin lets it through
      {{0x1.852ed4p+10f, 0x1.6ea4e8p+10f, 0x1.e1d15cp+3f},
       {0x1.8aa314p+10f, 0x1.7b2cacp+10f, 0x1.3cda9ep+5f},
       false},  // 66 degrees
      {{0x1.365becp+11f, 0x1.127d7ap+10f, 0x1.6df94ep+4f},
       {0x1.30c3p+11f, 0x1.11a694p+10f, 0x1.607fa4p+4f},
       true},  // 184 degrees; only the margin lets it through
      {{0x1.365becp+11f, 0x1.8f7d7ap+10f, 0x1.6df94ep+4f},
       {0x1.30c2fep+11f, 0x1.8ea6b4p+10f, 0x1.607fa4p+4f},
       false},  // 184 degrees
      {{-0x1.08b2a2p+83f, -0x1.08b2a2p+83f, 0x1.5af1d8p+66f},
       {-0x1.08b1f6p+83f, -0x1.08b2a2p+83f, 0x1.5af1d8p+66f},
       true},  // squares past the largest float
      {{0x1.08b2a2p+83f, 0x1.08b2a2p+83f, 0x1.5af1d8p+66f},
       {0x1.08b4acp+83f, 0x1.08b2a2p+83f, 0x1.5af1d8p+66f},
       false},  // squares past the largest float
  };
  table.count = 0;
  for (const EdgePair& pair : pairs) {
    for (const Planet& planet : {pair.a, pair.b}) {
      const int s = table.count++;
      table.planets[s].position = Vector2f(planet.x, planet.y);
      table.planets[s].SetVelocity(0.0f, 0.0f);
      table.planets[s].mass = 1.0f;
      table.planets[s].BindWindow(window);
      table.radii[s] = planet.radius;
      BuildPlanetDisc(table, s, 1.0f);
    }
  }
  settings.G = 100.0f;
  const int merges = RunFrames({0.0f});
  // A pair that merged has left no planet where its higher planet stood.
  int expected = 0;
  for (const EdgePair& pair : pairs) {
    bool higherStays = false;
    for (int s = 0; s < table.count; ++s)
      higherStays |= table.planets[s].position == Vector2f(pair.b.x, pair.b.y);
    EXPECT_EQ(!higherStays, pair.merges) << "the pair at (" << Hex(pair.a.x) << ", " << Hex(pair.a.y) << ")";
    expected += pair.merges;
  }
  EXPECT_EQ(merges, expected);
}

TEST_P(FastPassesTest, PairsTooCloseForTheScreensFloatsStillMerge) {
  // (0, 0) and (0x1.08p-75, 0x1.08p-75) with radii 0x1.b8p-76: the radii add
  // up to more than the distance (0x1.755ap-75), so the pair merges; in
  // float, dx^2 and dy^2 are subnormal and round up to 2^-149 each while
  // (rk + rl)^2 rounds down to 2^-149, so only the screen's allowance for
  // tiny squares lets the pair through. Among eleven others, far apart.
  for (const int low : {0, 5}) {
    std::mt19937 rng(8);
    Cluster(12, 1000.0f, 0.0f, 0.01f, 0.02f, rng);
    const int high = low + 4;
    table.planets[low].position = Vector2f(0.0f, 0.0f);
    table.planets[high].position = Vector2f(0x1.08p-75f, 0x1.08p-75f);
    table.radii[low] = table.radii[high] = 0x1.b8p-76f;
    EXPECT_EQ(RunFrames({0.0f}), 1) << "slots " << low << " and " << high;
  }
}

TEST_P(FastPassesTest, PairsWhoseShortcutWouldRoundTheOtherWay) {
  // Found by searching random pairs under G = 100000: for each, one pull
  // computed as dx * A * (1 / d^3) narrows to a different float than
  // dx * A / d / d / d. The pass must notice and divide.
  const PlanetSpec pairs[][2] = {
      {{0x1.06219p+7f, 0x1.24af2p+8f, 0, 0, 0x1.6p+5f, 1}, {0x1.185018p+7f, 0x1.a2c3ep+4f, 0, 0, 0x1p+1f, 1}},
      {{-0x1.760c36p+8f, 0x1.74a2dp+5f, 0, 0, 0x1.28p+5f, 1},
       {-0x1.31d134p+8f, 0x1.5ca2fp+7f, 0, 0, 0x1.cp+2f, 1}},
      {{-0x1.263b36p+8f, -0x1.85a894p+8f, 0, 0, 0x1.4p+3f, 1},
       {-0x1.078dfp+6f, 0x1.5a263p+5f, 0, 0, 0x1.4p+5f, 1}},
      {{0x1.691fc8p+8f, 0x1.0d10c8p+7f, 0, 0, 0x1.3p+4f, 1},
       {0x1.56462p+8f, 0x1.f3a72p+6f, 0, 0, 0x1.38p+5f, 1}},
      {{-0x1.31864p+5f, -0x1.9217ap+4f, 0, 0, 0x1.78p+5f, 1},
       {-0x1.ce56p+4f, -0x1.b4eaep+5f, 0, 0, 0x1.7p+4f, 1}},
      {{0x1.644c7cp+8f, 0x1.bb6ap+2f, 0, 0, 0x1.1p+5f, 1},
       {-0x1.0a3f58p+8f, -0x1.b6d23ep+7f, 0, 0, 0x1.ap+4f, 1}},
  };
  // Found the same way among pairs of mass 1, for dx * (A / d^3); the AVX2
  // kernel's dx * (A * (1 / d^3)) narrows the pulls along one axis of each
  // pair to the other float too (along x for two of them, along y for the
  // other two). Placed with every mass the same, as a run's are until its
  // first merge.
  const PlanetSpec equalPairs[][2] = {
      {{0x1.7fcc28p+7f, -0x1.bed742p+8f, 0, 0, 1, 1}, {0x1.c6e6acp+8f, 0x1.1db47p+7f, 0, 0, 1, 1}},
      {{-0x1.5216fcp+8f, -0x1.dc2bep+8f, 0, 0, 1, 1}, {0x1.97f69p+8f, 0x1.027a14p+8f, 0, 0, 1, 1}},
      {{-0x1.cb2b6p+4f, 0x1.91866p+8f, 0, 0, 1, 1}, {-0x1.beb1bap+8f, -0x1.01b7ep+7f, 0, 0, 1, 1}},
      {{0x1.bba548p+8f, -0x1.1f358ap+8f, 0, 0, 1, 1}, {0x1.d5dcdp+8f, 0x1.b4258p+8f, 0, 0, 1, 1}},
  };
  settings.G = 100000.0f;
  // The pair sits among others, in the slots of a block's own rows (rows 3
  // and 4 too, which the kernel's lanes hold out of order), of the last
  // block, which has only six, of the rectangle beside them, in each place
  // of a four of its columns (17, 34, 20, 27), and of its last columns; and
  // the same among 90, where the rectangles of the first blocks are long
  // and the pair lies far along them.
  const int slots[][2] = {{10, 17}, {10, 13}, {11, 12}, {33, 36}, {3, 37}, {1, 34}, {2, 20}, {5, 27}};
  // Each pair is also placed mirrored across the diagonal, x for y: its
  // distance stays the same, and the pull that rounds the other way moves to
  // the other axis, so that both axes' pulls of both planets are tried.
  auto place = [&](const PlanetSpec(&pair)[2], bool equalMasses, bool mirrored, int count) {
    for (const auto& slot : slots) {
      std::mt19937 rng(5);
      Cluster(count, 1000.0f, 0.0f, 0.01f, 0.02f, rng);
      if (equalMasses)
        for (int i = 0; i < table.count; ++i) table.planets[i].mass = 1.0f;
      for (int s = 0; s < 2; ++s) {
        MiniPlanet& p = table.planets[slot[s]];
        p.position = mirrored ? Vector2f(pair[s].y, pair[s].x) : Vector2f(pair[s].x, pair[s].y);
        p.SetVelocity(0.0f, 0.0f);
        p.mass = pair[s].mass;
      }
      RunFrames({0.015625f});
    }
  };
  for (const bool mirrored : {false, true}) {
    for (const auto& pair : pairs) place(pair, false, mirrored, 38);
    for (const int count : {38, 90})
      for (const auto& pair : equalPairs) place(pair, true, mirrored, count);
  }
}

TEST_P(FastPassesTest, RadiiWhoseFloatSumRoundsAcrossTheDistanceDecideByTheirExactSum) {
  // The merge test adds the two radii in double, where the sum of two
  // floats is exact, and merges when that sum exceeds the distance. Each
  // pair here has radii whose sum rounded to a float lies on the other side
  // of its distance: 3 + (2 + 2^-22) is 5 + 2^-22, more than the distance 5,
  // and rounds to 5 (a tie, to even); 6 + (4 + 15 * 2^-21) is
  // 10 + 15 * 2^-21, exactly the distance of (6 + 9 * 2^-21, 8 + 12 * 2^-21)
  // (3, 4 and 5 times 2 + 3 * 2^-21), and rounds up to 10 + 2^-17. Worked out
  // by hand: the first kind merges, the second only touches. A pair of
  // radius 1 a unit apart, far off, merges in every frame, so that the frame
  // takes the merge pass on every path. One frame of 0 s, in which nothing
  // moves: the merged planet of a pair of masses 1 lies halfway, of mass 2
  // and radius (35 + 3 * 2^-20)^0x1.555556p-2, narrowed (the cube of the
  // smaller radius is 8 + 3 * 2^-20 in float).
  struct Case {
    const char* name;
    PlanetSpec a, b;
    bool merges;
  };
  const float small = 0x1.000002p+1f;  // 2 + 2^-22
  const Case cases[] = {
      {"5 apart along x", {0, 0, 0, 0, 1, 3}, {5, 0, 0, 0, 1, small}, true},
      {"5 apart along y, the smaller radius lower", {0, 0, 0, 0, 1, small}, {0, 5, 0, 0, 1, 3}, true},
      {"(3, 4) apart", {0, 0, 0, 0, 1, 3}, {3, 4, 0, 0, 1, small}, true},
      {"(-4, 3) apart", {0, 0, 0, 0, 1, small}, {-4, 3, 0, 0, 1, 3}, true},
      {"touching at their exact sum",
       {0, 0, 0, 0, 1, 6},
       {0x1.800012p+2f, 0x1.00000cp+3f, 0, 0, 1, 0x1.00001ep+2f},
       false},
      {"touching, the radii swapped, mirrored",
       {0, 0, 0, 0, 1, 0x1.00001ep+2f},
       {-0x1.00000cp+3f, -0x1.800012p+2f, 0, 0, 1, 6},
       false},
  };
  settings.G = 1000.0f;
  for (const Case& c : cases) {
    // What the cases are made of: the float sum of the radii falls on the
    // other side of the distance from the exact sum.
    const double dx = static_cast<double>(c.b.x) - c.a.x, dy = static_cast<double>(c.b.y) - c.a.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double exact = static_cast<double>(c.a.radius) + c.b.radius;
    const float rounded = c.a.radius + c.b.radius;
    ASSERT_EQ(exact > distance, c.merges) << c.name;
    ASSERT_NE(rounded > distance, c.merges) << c.name;

    SetUpTable(table, window, {c.a, c.b, {1000, 0, 0, 0, 1, 1}, {1001, 0, 0, 0, 1, 1}});
    window.SetFrameTime(0.0f);
    StepPhysics(table, settings, physics);
    const int far = c.merges ? 1 : 2;  // where the far pair's merged planet is left
    ASSERT_EQ(table.count, c.merges ? 2 : 3) << c.name;
    if (c.merges) {
      EXPECT_TRUE(SamePlanet(table, 0, {c.b.x / 2, c.b.y / 2, 0, 0, 2, 0x1.a2b24ep+1f})) << c.name;
    } else {
      EXPECT_TRUE(SamePlanet(table, 0, c.a)) << c.name;
      EXPECT_TRUE(SamePlanet(table, 1, c.b)) << c.name;
    }
    EXPECT_TRUE(SameBits(table.planets[far].position.x, 1000.5f)) << c.name;
    EXPECT_TRUE(SameBits(table.planets[far].mass, 2.0f)) << c.name;
  }
}

TEST_P(FastPassesTest, WholeFramesWithAndWithoutMergesStepAsThePlainLoops) {
  // StepPhysics leaves out the merge pass of a frame in which nothing
  // overlaps; a frame in which something does must still merge first. Slow
  // clusters: some frames merge, most do not.
  std::mt19937 rng(6);
  int merging = 0, still = 0;
  for (int round = 0; round < 3; ++round) {
    settings.G = 2000.0f;
    Cluster(120, 30.0f, 3.0f, 0.3f, 0.6f, rng);
    other = table;
    for (int i = 0; i < other.count; ++i) other.planets[i].BindWindow(plainWindow);
    for (int f = 0; f < 200; ++f) {
      window.SetFrameTime(0.01f);
      plainWindow.SetFrameTime(0.01f);
      const int before = table.count;
      StepPhysics(table, settings, physics);
      ReferenceStepPhysics(other, settings);
      ASSERT_TRUE(SameTables(table, other)) << "round " << round << ", frame " << f;
      (table.count < before ? merging : still) += 1;
    }
  }
  EXPECT_GT(merging, 10);
  EXPECT_GT(still, 100);
}

TARVENNIX_ON_EACH_KERNEL_PATH(FastPassesTest);

}  // namespace
