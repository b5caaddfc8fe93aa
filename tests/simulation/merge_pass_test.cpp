/*
 * Checks when MergePass joins planets and what it leaves in the table. Each test lays out planets
 * with SetUpTable, runs one or two passes through the fixture's Merge, then compares the count and
 * stored values. Slot order matters: a planet that grows is not tested again in that pass against
 * slots it has already passed.
 */
#include "simulation/merge_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "simulation/physics_workspace.h"
#include "simulation/table_fixture.h"

namespace {

class MergePassTest : public ::testing::Test {
 protected:
  void Merge(float displayScale = 1.0f) {
    settings.displayScale = displayScale;
    MergePass(table, settings, physics);
  }
  // Shared by the whole suite, so each test sets up its table before merging.
  static PlanetTable table;
  static PhysicsWorkspace physics;
  GameWindow window;
  RunSettings settings;
};
PlanetTable MergePassTest::table;
PhysicsWorkspace MergePassTest::physics;

TEST_F(MergePassTest, TouchingPairsDoNotMerge) {
  // The centres are 5 apart (a 3-4-5 triangle) and the radii sum to 1.5 + 3.5 = 5: equality is not
  // an overlap.
  SetUpTable(table, window, {{0, 0, 0, 0, 1, 1.5f}, {3, 4, 0, 0, 1, 3.5f}, {100, 0, 0, 0, 1, 1}});
  Merge(10.0f);  // discs overlap on screen; only the radii count
  EXPECT_EQ(table.count, 3);
  EXPECT_TRUE(SamePlanet(table, 1, {3, 4, 0, 0, 1, 3.5f}));
}

TEST_F(MergePassTest, OnePlanetAbsorbsSeveralInOnePass) {
  // Slot 0 swallows 1; slot 1 is refilled by 4 and tested at once; then 2, 3.
  SetUpTable(
      table, window,
      {{0, 0, 0, 0, 1, 2}, {1, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {-1, 0, 0, 0, 1, 1}, {0, -1, 0, 0, 1, 1}});
  Merge();
  ASSERT_EQ(table.count, 1);
  EXPECT_TRUE(SameBits(table.planets[0].mass, 5.0f));
}

TEST_F(MergePassTest, GrowthTowardsALowerSlotWaitsForTheNextPass) {
  // 1 and 2 overlap; 0 overlaps neither, but overlaps 1 once 1 has grown.
  const float light = 0x1p-10f;
  // The merged radius is cbrt(1.5^3 + 3^3), about 3.12, so 1 + 3.12 now exceeds the distance of 3;
  // the light mass hardly shifts the centre.
  SetUpTable(table, window, {{0, 0, 0, 0, 1, 1}, {3, 0, 0, 0, 1, 1.5f}, {4.5f, 0, 0, 0, light, 3}});
  Merge();
  ASSERT_EQ(table.count, 2);
  EXPECT_TRUE(SameBits(table.planets[1].mass, 1.0f + light));
  EXPECT_TRUE(SameBits(table.planets[0].mass, 1.0f));
  Merge();
  EXPECT_EQ(table.count, 1);
}

TEST_F(MergePassTest, GrowthTowardsASlotAlreadyPassedWaitsForTheNextPass) {
  // 0 misses 1, then absorbs 2 and now reaches 1, which it has passed.
  const float light = 0x1p-10f;
  // Slot 0 grows to cbrt(1 + 3.5^3), about 3.53, so its reach to slot 1 rises from 2 to 4.53, past
  // the distance of about 2.5.
  SetUpTable(table, window, {{0, 0, 0, 0, 1, 1}, {2.5f, 0, 0, 0, 1, 1}, {-3, 0, 0, 0, light, 3.5f}});
  Merge();
  ASSERT_EQ(table.count, 2);
  EXPECT_TRUE(SameBits(table.planets[0].mass, 1.0f + light));
  EXPECT_TRUE(SameBits(table.planets[1].position.x, 2.5f));
  Merge();
  EXPECT_EQ(table.count, 1);
}

TEST_F(MergePassTest, MergingTheLastLiveSlotLeavesItsOldContentsBehind) {
  SetUpTable(table, window, {{0, 0, 0, 0, 1, 1}, {50, 0, 0, 0, 1, 1}, {51, 0, 7, 0, 1, 1}});
  Merge();
  ASSERT_EQ(table.count, 2);
  EXPECT_TRUE(SamePlanet(table, 1, {50.5f, 0, 3.5f, 0, 2, 1.2599210739135742f}));
  EXPECT_TRUE(SamePlanet(table, 2, {51, 0, 7, 0, 1, 1}));  // stale, beyond count
}

TEST_F(MergePassTest, CountNeverFallsBelowOne) {
  SetUpTable(table, window, {{0, 0, 0, 0, 1, 5}, {0, 0, 0, 0, 1, 5}});
  Merge();
  EXPECT_EQ(table.count, 1);
  Merge();
  EXPECT_EQ(table.count, 1);
  EXPECT_TRUE(SamePlanet(table, 0, {0, 0, 0, 0, 2, 6.299605369567871f}));
}

TEST_F(MergePassTest, APlanetThatIsNotANumberNeverMerges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ordered comparisons with NaN are false, so the distance to slot 0 never counts as an overlap.
  SetUpTable(table, window, {{nan, 0, 0, 0, 1, 5}, {0, 0, 0, 0, 1, 5}});
  Merge();
  EXPECT_EQ(table.count, 2);
}

}  // namespace
