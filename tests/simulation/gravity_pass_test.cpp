#include "simulation/gravity_pass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulation/merge_pass.h"
#include "simulation/move_pass.h"
#include "simulation/physics_workspace.h"
#include "simulation/table_fixture.h"

namespace {

class GravityPassTest : public ::testing::Test {
 protected:
  void Frame(float t) {
    window.SetFrameTime(t);
    MergePass(table, settings, physics);
    GravityPass(table, settings, physics);
    MovePass(table);
  }
  static PlanetTable table;
  static PhysicsWorkspace physics;
  GameWindow window;
  RunSettings settings{1000.0f, 0.0f, 1.0f, 1.0f};
};
PlanetTable GravityPassTest::table;
PhysicsWorkspace GravityPassTest::physics;

TEST_F(GravityPassTest, PullsAreEqualAndOppositeSoMomentumIsKept) {
  SetUpTable(table, window,
             {{0, 0, 1, 0, 1, 1}, {40, 10, 0, -2, 3, 1}, {-25, 60, 0.5f, 0.5f, 2, 1}, {90, -70, 0, 0, 5, 1}});
  double px = 0, py = 0;
  for (int i = 0; i < table.count; ++i) {
    px += static_cast<double>(table.planets[i].mass) * table.planets[i].vx;
    py += static_cast<double>(table.planets[i].mass) * table.planets[i].vy;
  }
  window.SetFrameTime(0.02f);
  GravityPass(table, settings, physics);
  double qx = 0, qy = 0;
  for (int i = 0; i < table.count; ++i) {
    qx += static_cast<double>(table.planets[i].mass) * table.planets[i].vx;
    qy += static_cast<double>(table.planets[i].mass) * table.planets[i].vy;
  }
  EXPECT_NEAR(qx, px, 1e-5);
  EXPECT_NEAR(qy, py, 1e-5);
  // Positions do not move in the gravity pass.
  EXPECT_TRUE(SameBits(table.planets[1].position.x, 40));
}

TEST_F(GravityPassTest, ALongFrameIsAppliedInOneStep) {
  SetUpTable(table, window, {{0, 0, 0, 0, 1, 1}, {100, 0, 0, 0, 1, 1}});
  window.SetFrameTime(2.0f);
  GravityPass(table, settings, physics);
  // G m / d^2 = 0.1 per second, for two seconds.
  EXPECT_TRUE(SameBits(table.planets[0].vx, 0.2f));
  EXPECT_TRUE(SameBits(table.planets[1].vx, -0.2f));
  MovePass(table);
  EXPECT_TRUE(SameBits(table.planets[0].position.x, 0.4f));
  EXPECT_TRUE(SameBits(table.planets[1].position.x, 99.6f));
}

TEST_F(GravityPassTest, APlanetAloneAtRestStaysPut) {
  SetUpTable(table, window, {{7, 8, 0, 0, 1, 1}});
  for (int i = 0; i < 3; ++i) Frame(0.5f);
  EXPECT_TRUE(SamePlanet(table, 0, {7, 8, 0, 0, 1, 1}));
  EXPECT_EQ(table.discs[0].getPosition(), Vector2f(7, 8));
}

// Slot 0 absorbs slot 2 and lands exactly on slot 1, which this merge pass does
// not test again. Unguarded, 0/0 would make the pair's velocities NaN, and the
// next frame every planet's. The pair is left alone and merges a frame later.
TEST_F(GravityPassTest, APairAtDistanceZeroIsLeftForTheNextMerge) {
  SetUpTable(table, window,
             {{0, 0, 0, 0, 1, 1}, {5, 0, 0, 0, 1, 1}, {10, 0, 0, 0, 1, 9.5f}, {100, 0, 0, 0, 1, 1}});
  Frame(0.01f);
  ASSERT_EQ(table.count, 3);
  // Slots 0 and 1 sit on one point; only the far planet (now in slot 2) pulls them.
  EXPECT_TRUE(SameBits(table.planets[0].position.x, table.planets[1].position.x));
  EXPECT_TRUE(SameBits(table.planets[0].vx, table.planets[1].vx));
  EXPECT_GT(table.planets[0].vx, 0.0f);
  EXPECT_LT(table.planets[2].vx, 0.0f);
  for (int frame = 0; frame < 5; ++frame) {
    Frame(0.01f);
    for (int i = 0; i < table.count; ++i) {
      const MiniPlanet& p = table.planets[i];
      ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.vx) &&
                  std::isfinite(p.vy))
          << "frame " << frame << " slot " << i;
    }
  }
  EXPECT_EQ(table.count, 2);
  EXPECT_TRUE(SameBits(table.planets[0].mass, 3.0f));
}

TEST_F(GravityPassTest, APullTooLargeForAFloatIsLeftAlone) {
  // d is a single-precision denormal: the pulls overflow to infinity.
  settings.G = 100000.0f;
  SetUpTable(table, window,
             {{0, 0, 0, 0, 1000, 0.5f}, {0x1p-140f, 0, 0, 0, 1000, 0.5f}, {50, 0, 0, 0, 1, 1}});
  window.SetFrameTime(0.01f);
  GravityPass(table, settings, physics);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(table.planets[i].vx)) << "slot " << i;
  EXPECT_TRUE(SameBits(table.planets[2].vy, 0.0f));
}

}  // namespace
