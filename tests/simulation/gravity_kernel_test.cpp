// The gravity pass's kernels on the cases where a fast path could go wrong:
// values worked out by hand, a chain step on a double-rounding tie, frames
// whose pulls leave the range the fast path is proven for, and pairs that
// overlap in a frame whose range proof holds. Each case runs on every row of
// the kernel table (kernel_paths.h: on x86-64 the SSE2, AVX2 and AVX-512
// rows among them, where the processor runs them) and is compared bit for
// bit with the plain pair loop.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "simulation/gravity_pass.h"
#include "simulation/kernel_paths.h"
#include "simulation/move_pass.h"
#include "simulation/physics_step.h"
#include "simulation/reference_passes.h"
#include "simulation/table_fixture.h"

namespace {

class GravityKernelTest : public OnEachKernelPath<> {
 protected:
  // n planets of mass 1 and radius 1 far out on a circle of radius 1e6
  // around the origin: their pulls on planets near the origin are some 1e-9
  // per second, too small to change a velocity of 1 in the last bit.
  void FarRing(int n) {
    table.count = n;
    for (int i = 0; i < n; ++i) {
      MiniPlanet& p = table.planets[i];
      const double angle = 0.7 * i + 0.3;
      p.position =
          Vector2f(static_cast<float>(1e6 * std::cos(angle)), static_cast<float>(1e6 * std::sin(angle)));
      p.SetVelocity(0.0f, 0.0f);
      p.mass = 1.0f;
      p.BindWindow(window);
      table.radii[i] = 1.0f;
    }
  }
  void Place(int slot, const PlanetSpec& s) {
    MiniPlanet& p = table.planets[slot];
    p.position = Vector2f(s.x, s.y);
    p.SetVelocity(s.vx, s.vy);
    p.mass = s.mass;
    table.radii[slot] = s.radius;
  }

  // One gravity pass on the table and on a copy by the plain pair loop;
  // every velocity must agree to the bit.
  ::testing::AssertionResult SameAsPlainLoop(float t) {
    window.SetFrameTime(t);
    plain = table;
    ReferenceGravityPass(plain, settings);
    GravityPass(table, settings, physics);
    for (int i = 0; i < table.count; ++i) {
      for (auto [got, want, name] : {std::tuple{table.planets[i].vx, plain.planets[i].vx, "vx"},
                                     std::tuple{table.planets[i].vy, plain.planets[i].vy, "vy"}}) {
        if (!SameBits(got, want))
          return ::testing::AssertionFailure()
                 << "slot " << i << " " << name << ": " << SameBits(got, want).message();
      }
    }
    return ::testing::AssertionSuccess();
  }

  static PlanetTable table, plain;
  GameWindow window;
  RunSettings settings{125.0f, 0.0f, 1.0f, 1.0f};
};
PlanetTable GravityKernelTest::table;
PlanetTable GravityKernelTest::plain;

struct SlotPair {
  int low, high;
};
// Among the block's own rows (rows 2 and 4 too, which the kernel's lanes
// hold out of order), in the pipelined rectangle (of 32 planets, the first
// block's higher planets taken as one group of twenty-four, the second's as
// four fours), in either half of the lanes.
const SlotPair kSlotPairs[] = {{0, 1}, {3, 6}, {2, 4}, {0, 8}, {5, 13}, {2, 27}, {9, 20}, {15, 31}};

TEST_P(GravityKernelTest, TheWorkedExampleWhereverItsPairSits) {
  // G = 125, t = 0.5: mass 1 at rest at (0, 0) and mass 2 at rest at (3, 4)
  // pull each other by 125 * 2 / 25 = 10 and 125 / 25 = 5 along (0.6, 0.8).
  for (const SlotPair& pair : kSlotPairs) {
    FarRing(32);
    Place(pair.low, {0, 0, 0, 0, 1, 1});
    Place(pair.high, {3, 4, 0, 0, 2, 1});
    ASSERT_TRUE(SameAsPlainLoop(0.5f)) << "slots " << pair.low << ", " << pair.high;
    EXPECT_TRUE(SameBits(table.planets[pair.low].vx, 3.0f));
    EXPECT_TRUE(SameBits(table.planets[pair.low].vy, 4.0f));
    EXPECT_TRUE(SameBits(table.planets[pair.high].vx, -1.5f));
    EXPECT_TRUE(SameBits(table.planets[pair.high].vy, -2.0f));
  }
}

TEST_P(GravityKernelTest, AChainStepOnADoubleRoundingTieRoundsTwice) {
  // t = (2^23 + 2896) 2^-23 and a pull of exactly (2^23 - 2895) 2^-47 (G =
  // (2^23 - 2895) 2^-13, mass 1, dx = 2^17): t * a = 2^-24 + 4688 * 2^-70.
  // 1 + t * a rounds to the double 1 + 2^-24, halfway between two floats,
  // which rounds to the even one, 1. A single rounding (a float fused
  // multiply-add) would give the float above 1 instead.
  const float t = 0x1.0016ap+0f;
  settings.G = 0x1.ffd2c4p+9f;
  ASSERT_TRUE(SameBits(std::fmaf(t, 0x1.ffd2c4p-25f, 1.0f), 0x1.000002p+0f));
  for (const SlotPair& pair : kSlotPairs) {
    FarRing(32);
    for (int i = 0; i < 32; ++i) table.planets[i].position.x = 0.0f;  // no x pull on the pair
    Place(pair.low, {0, 0, 1, 0, 1, 1});
    Place(pair.high, {0x1p17f, 0, -1, 0, 1, 1});
    ASSERT_TRUE(SameAsPlainLoop(t)) << "slots " << pair.low << ", " << pair.high;
    EXPECT_TRUE(SameBits(table.planets[pair.low].vx, 1.0f));
    EXPECT_TRUE(SameBits(table.planets[pair.high].vx, -1.0f));
  }
}

TEST_P(GravityKernelTest, ADistanceHalfwayBetweenTwoFloatsRoundsToEven) {
  // 388131^2 + 16777180^2 = 16781669^2: scaled by 2^-20, a pair whose
  // distance is exactly 16781669 2^-20, halfway between the floats 16781668
  // and 16781670 (times 2^-20). It rounds to the even one, 16781668; rounded
  // the other way, every pull of the pair moves by a few units of a float.
  const float dx = 388131 * 0x1p-20f, dy = 16777180 * 0x1p-20f;
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  ASSERT_EQ(distance, 16781669 * 0x1p-20);
  ASSERT_TRUE(SameBits(static_cast<float>(distance), 16781668 * 0x1p-20f));
  for (const SlotPair& pair : kSlotPairs) {
    FarRing(32);
    Place(pair.low, {1, 2, 0, 0, 1, 1});
    Place(pair.high, {1 + dx, 2 + dy, 0, 0, 1, 1});
    ASSERT_TRUE(SameAsPlainLoop(0.5f)) << "slots " << pair.low << ", " << pair.high;
  }
}

TEST_P(GravityKernelTest, FramesBeyondTheProvenRange) {
  struct Case {
    const char* name;
    float G;
    std::vector<std::pair<int, PlanetSpec>> planets;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"radius 0", 125, {{5, {10, 20, 0, 0, 1, 0}}, {14, {13, 24, 0, 0, 1, 1}}}},
      {"a planet 1e30 away", 125, {{9, {1e30f, -1e30f, 0, 0, 1, 1}}, {3, {10, 0, 0, 0, 1, 1}}}},
      {"a pair 1e-18 apart", 125, {{3, {0, 0, 0, 0, 1, 1e-20f}}, {20, {1e-18f, 0, 0, 0, 1, 1e-20f}}}},
      {"pulls that overflow",
       100000,
       {{2, {0, 0, 0, 0, 3e38f, 0.5f}}, {12, {0x1p-20f, 0, 0, 0, 3e38f, 0.5f}}}},
      {"subnormal pulls", 100, {{4, {0, 0, 0, 0, 1, 1}}, {11, {1e19f, 0, 0, 0, 1, 1}}}},
      {"stacked, radius 0", 125, {{4, {50, 50, 0, 0, 1, 0}}, {17, {50, 50, 0, 0, 1, 0}}}},
      {"a position not a number", 125, {{6, {nan, 0, 0, 0, 1, 1}}}},
      {"a velocity not a number", 125, {{6, {1, 2, nan, 0, 1, 1}}}},
  };
  for (const Case& c : cases) {
    settings.G = c.G;
    FarRing(40);
    for (int i = 0; i < 40; ++i) table.planets[i].position *= 1e-4f;  // 100 units out
    for (const auto& [slot, planet] : c.planets) Place(slot, planet);
    EXPECT_TRUE(SameAsPlainLoop(0.01f)) << c.name;
  }
}

TEST_P(GravityKernelTest, PullsBelowTheNormalFloats) {
  // Sixteen planets of mass 1e-25 on a line, 1e8 apart, pull each other by
  // some 1e-39 a second squared: below the normal floats, where a float has
  // fewer than 24 bits, so a pull narrowed to 24 bits and then to the float
  // can round twice. The range proof must leave such a frame to the
  // general path.
  table.count = 16;
  for (int i = 0; i < table.count; ++i)
    Place(i, {1e8f * static_cast<float>(i + 1), 3e7f * static_cast<float>(i % 3), 0, 0, 1e-25f, 1});
  for (int i = 0; i < table.count; ++i) table.planets[i].BindWindow(window);
  settings.G = 100.0f;
  EXPECT_TRUE(SameAsPlainLoop(1.0f));
}

TEST_P(GravityKernelTest, TallLayoutsBeyondTheProvenRange) {
  // Every planet on one line across the frame, along y, and the same turned
  // a quarter, along x: a cluster of twenty near one end and twenty more
  // spread over the rest of a line up to 1e22 long, where pulls fall below
  // the normal floats (at 1e20 a pull of mass 1 is some 1e-38, at 1e22 some
  // 1e-42) and the fast path's roundings part from the plain loop's. The
  // range proof must measure the line whichever way it lies, and leave
  // every such frame to the general path.
  constexpr int kPlanets = 40;
  for (const double span : {1e9, 1e15, 1e19, 1e20, 1e21, 1e22}) {
    for (const bool tall : {true, false}) {
      table.count = kPlanets;
      for (int i = 0; i < kPlanets; ++i) {
        const float along =
            i < 20 ? 300.0f + 3.5f * static_cast<float>(i) : static_cast<float>(span * (i - 19) / 21.0);
        Place(i, {tall ? 5.0f : along, tall ? along : 5.0f, 0, 0, 1.0f + static_cast<float>(i % 3), 1});
        table.planets[i].BindWindow(window);
      }
      EXPECT_TRUE(SameAsPlainLoop(0.01f)) << (tall ? "tall, " : "wide, ") << span;
      EXPECT_TRUE(SameAsPlainLoop(1.0f)) << (tall ? "tall, " : "wide, ") << span << ", a second frame";
    }
  }
}

TEST_P(GravityKernelTest, VelocitySumsBeyondWhatTheSplitNarrows) {
  // Frames whose pulls stay in the proven range but whose velocity sums do
  // not: sums below the normal floats that are not whole multiples of the
  // smallest float (the float rounds them to that step, the split to 24
  // bits); sums past the largest float, which a double holds and a float
  // does not, pulled back below it by a later pair. The far ring keeps
  // every other pair apart.
  struct Case {
    const char* name;
    float t;
    std::vector<std::pair<int, PlanetSpec>> planets;
  };
  const float big = 0x1p95f;  // G m / (2 r)^2 just below the proven 2^100
  const Case cases[] = {
      {"a frame time below the normal floats",
       0x1p-140f,
       {{2, {300, 300, 0, 0, 1, 1}},
        {9, {303.1f, 301.7f, 0, 0, 1, 1}},
        {12, {296.3f, 304.9f, 0, 0, 1, 1}},
        {21, {301.3f, 295.2f, 0, 0, 1, 1}},
        {30, {305.9f, 306.1f, 0, 0, 1, 1}}}},
      {"a velocity at the largest float",
       32.0f,
       {{5, {300, 300, FLT_MAX, 0, 1, 1}},
        {14, {302.5f, 300, 0, 0, big, 1}},
        {23, {297.5f, 300, 0, 0, big, 1}}}},
      // Planets 4 and 30 pull 17, which overlaps both, past the largest float
      // one way and back the other: every pair from the first that overlaps
      // on must narrow as the plain loop does.
      {"a pull past the largest float from a pair that overlaps",
       8.0f,
       {{4, {300, 300, 0, 0, 0x1p91f, 1}},
        {17, {300 + 0x1p-14f, 300, 0, 0, 1, 1}},
        {30, {300 + 0x1p-13f, 300, 0, 0, 0x1p91f, 1}}}},
  };
  for (const Case& c : cases) {
    FarRing(40);
    for (const auto& [slot, planet] : c.planets) Place(slot, planet);
    EXPECT_TRUE(SameAsPlainLoop(c.t)) << c.name;
  }
}

TEST_P(GravityKernelTest, OverlappingPairsInAFrameOfOrdinaryRange) {
  // Everything is finite and of ordinary size, but pairs overlap, as a merge
  // pass can leave them: stacked at distance 0 (0 / 0) or a hair apart. The
  // blocks that hold them must not take the shortcut. The last two have
  // every mass the same, as a run's are until its first merge, and the pair
  // far along its rows' sweep of the higher planets: the block must start
  // again from the velocities it began with.
  struct Case {
    SlotPair pair;
    int planets;
    float lowMass, highMass;
  };
  const Case cases[] = {
      {{0, 1}, 40, 2, 3}, {{4, 17}, 40, 2, 3}, {{9, 12}, 40, 2, 3}, {{3, 22}, 80, 1, 1}, {{6, 37}, 80, 1, 1}};
  // The pairs that overlap as the merge test has it (r_i + r_j > distance).
  auto overlapping = [&] {
    int pairs = 0;
    for (int i = 0; i < table.count; ++i)
      for (int j = i + 1; j < table.count; ++j) {
        const double dx = table.planets[j].position.x - table.planets[i].position.x;
        const double dy = table.planets[j].position.y - table.planets[i].position.y;
        pairs += static_cast<double>(table.radii[i]) + table.radii[j] > std::sqrt(dx * dx + dy * dy);
      }
    return pairs;
  };
  for (const Case& c : cases) {
    for (float apart : {0.0f, 0x1p-12f}) {
      // A ring 1000 units out, whose planets are 16 or more apart: the
      // case's pair is the frame's only overlap, which the fast path itself
      // must meet.
      FarRing(c.planets);
      for (int i = 0; i < c.planets; ++i) table.planets[i].position *= 1e-3f;
      Place(c.pair.low, {300, 300, 1, 0, c.lowMass, 1});
      Place(c.pair.high, {300 + apart, 300, 0, 1, c.highMass, 1});
      ASSERT_EQ(overlapping(), 1);
      EXPECT_TRUE(SameAsPlainLoop(0.01f)) << "slots " << c.pair.low << ", " << c.pair.high << " of "
                                          << c.planets << ", " << apart << " apart";
      EXPECT_TRUE(std::isfinite(table.planets[c.pair.low].vx));
    }
  }
}

// A single overlapping pair in every row of a block and every lane of a
// four of columns: among the block's own pairs, in the rectangle beside them
// (near its start and far along it), among the higher planets' columns, and
// in a last block of six that goes one pair at a time; with every mass the
// same and with masses that differ. The rest of the planets are a ring 1000
// units out that overlaps nowhere. A pair 2^-12 apart has pulls beyond any
// the fast path's proof allows, which must be divided; a pair 1.5 apart is
// one that a whole frame must find and merge, as the plain loops do.
TEST_P(GravityKernelTest, ASingleOverlappingPairInEveryRowAndLane) {
  constexpr int kPlanets = 70;  // blocks 0 .. 8, the last of six
  std::vector<SlotPair> pairs;
  for (int row = 0; row < 8; ++row) {
    for (int column = row + 1; column < 8; ++column) pairs.push_back({row, column});  // the own block
    for (int column : {8, 9, 10, 11, 29, 30, 31, 32, 61, 62, 63, 69}) pairs.push_back({row, column});
    pairs.push_back({24 + row, 52 + row % 4});  // a later block's rectangle
  }
  for (int high = 65; high < kPlanets; ++high) pairs.push_back({64, high});  // the last block of six
  pairs.push_back({66, 69});
  for (const SlotPair& pair : pairs) {
    for (const bool sameMasses : {true, false}) {
      for (const float apart : {0x1p-12f, 1.5f}) {
        FarRing(kPlanets);
        for (int i = 0; i < kPlanets; ++i) {
          table.planets[i].position *= 1e-3f;
          if (!sameMasses) table.planets[i].mass = static_cast<float>(1 + i % 3);
        }
        Place(pair.low, {300, 300, 1, 0, sameMasses ? 1.0f : 2.0f, 1});
        Place(pair.high, {300 + apart, 300.25f, 0, 1, sameMasses ? 1.0f : 3.0f, 1});
        const std::string where = "slots " + std::to_string(pair.low) + ", " + std::to_string(pair.high) +
                                  (sameMasses ? ", masses the same, " : ", masses differ, ") +
                                  std::to_string(apart) + " apart";
        if (apart < 1.0f) {
          EXPECT_TRUE(SameAsPlainLoop(0.01f)) << where;
          continue;
        }
        window.SetFrameTime(0.01f);
        plain = table;
        for (int i = 0; i < kPlanets; ++i) BuildPlanetDisc(table, i, 1.0f);
        for (int i = 0; i < kPlanets; ++i) BuildPlanetDisc(plain, i, 1.0f);
        ReferenceStepPhysics(plain, settings);
        StepPhysics(table, settings, physics);
        ASSERT_EQ(plain.count, kPlanets - 1) << where;
        ASSERT_EQ(table.count, plain.count) << where;
        for (int i = 0; i < table.count; ++i) ASSERT_TRUE(SamePlanet(table, i, SpecOf(plain, i))) << where;
      }
    }
  }
}

// A merge pass can leave a planet overlapping planets below it: a planet
// that grows by merging after the lower ones have had their turn. Here
// planet J absorbs two others and lands exactly on one of two neighbouring
// rows of a block (distance 0, a pair the plain loop leaves alone) and
// overlaps the other, so that a column's merge test is set in two lanes at
// once: lanes 2 and 3 of one four (rows 2, 3 and 6, 7 of a block), 1 and 3,
// 0 and 2, and the same lane of a pass's two fours (rows 2, 6 and 3, 7),
// with the stacked row the higher of the two and the lower. J is among the
// block's own planets, at the start of its rectangle and far along it, in
// the first block and a later one. A fast path that divides only one of
// the two pairs takes the shortcut for the other: at distance 0, a pull
// that is not a number.
//
// Before the frame nothing overlaps but J and the two it absorbs: J (-9,
// -9) and A (9, -9) of radius 10, B (0, 9) of radius 7.5, masses 1, 1, 2,
// around the stacked row at (0, 0) and the other at (2, 0), both of radius
// 1 (touching, so apart). J takes A (to (0, -9)), grows, takes B (to (0,
// 0)): both halves exact.
TEST_P(GravityKernelTest, AMergePassLeavesAPlanetOnTwoRowsOfAFour) {
  constexpr int kPlanets = 40;
  struct Case {
    int stacked, beside, j;
  };
  std::vector<Case> cases;
  for (const SlotPair rows : {SlotPair{2, 3}, SlotPair{1, 3}, SlotPair{0, 2}, SlotPair{6, 7}, SlotPair{2, 6},
                              SlotPair{3, 7}, SlotPair{26, 27}})
    for (const int offset : {5, 8, 29}) {
      // J above both rows, in their block (5), the first column of its
      // rectangle (8) or far along it (29), and below the two it absorbs.
      const int block = rows.high - rows.high % 8, j = block + offset;
      if (j <= rows.high || j >= kPlanets - 2) continue;
      cases.push_back({rows.low, rows.high, j});
      cases.push_back({rows.high, rows.low, j});
    }
  const float cx = 300.0f, cy = 300.0f;  // the stacked row; the ring is 1000 out
  for (const Case& c : cases) {
    FarRing(kPlanets);
    for (int i = 0; i < kPlanets; ++i) table.planets[i].position *= 1e-3f;
    Place(c.stacked, {cx, cy, 1, 0, 1, 1});
    Place(c.beside, {cx + 2, cy, 0, 1, 1, 1});
    Place(c.j, {cx - 9, cy - 9, 0, 0, 1, 10});
    Place(kPlanets - 2, {cx + 9, cy - 9, 0, 0, 1, 10});
    Place(kPlanets - 1, {cx, cy + 9, 0, 0, 2, 7.5f});
    const std::string where = "stacked row " + std::to_string(c.stacked) + ", the other " +
                              std::to_string(c.beside) + ", J in slot " + std::to_string(c.j);
    window.SetFrameTime(0.01f);
    for (int i = 0; i < kPlanets; ++i) BuildPlanetDisc(table, i, 1.0f);
    plain = table;
    // The plain merge pass leaves J on the stacked row, overlapping both.
    ReferenceMergePass(plain, settings);
    ASSERT_EQ(plain.count, kPlanets - 2) << where;
    ASSERT_TRUE(SameBits(plain.planets[c.j].position.x, cx) && SameBits(plain.planets[c.j].position.y, cy))
        << where;
    ASSERT_GT(plain.radii[c.j], 3.0f) << where;
    ReferenceGravityPass(plain, settings);
    MovePass(plain);
    StepPhysics(table, settings, physics);
    ASSERT_EQ(table.count, plain.count) << where;
    for (int i = 0; i < table.count; ++i) {
      const ::testing::AssertionResult same = SamePlanet(table, i, SpecOf(plain, i));
      EXPECT_TRUE(same) << where;
      if (!same) break;
    }
    EXPECT_TRUE(std::isfinite(plain.planets[c.stacked].vx)) << where;
  }
}

TARVENNIX_ON_EACH_KERNEL_PATH(GravityKernelTest);

}  // namespace
