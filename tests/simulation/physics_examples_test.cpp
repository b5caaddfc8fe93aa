// The worked examples of the physics, run as whole frames (merge, gravity,
// move) and compared bit for bit.
#include <gtest/gtest.h>

#include <vector>

#include "simulation/gravity_pass.h"
#include "simulation/merge_pass.h"
#include "simulation/move_pass.h"
#include "simulation/physics_workspace.h"
#include "simulation/table_fixture.h"

namespace {

struct Expected {
  PlanetSpec planet;
  float discRadius, discX, discY;
};

struct Example {
  const char* name;
  float G, displayScale;
  std::vector<PlanetSpec> start;
  std::vector<float> frameTimes;
  std::vector<Expected> end;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Example& c, std::ostream* os) { *os << c.name; }

class PhysicsExample : public ::testing::TestWithParam<Example> {
 protected:
  static PlanetTable table;
  static PhysicsWorkspace physics;
};
PlanetTable PhysicsExample::table;
PhysicsWorkspace PhysicsExample::physics;

TEST_P(PhysicsExample, EveryStoredValueToTheBit) {
  const Example& e = GetParam();
  GameWindow window;
  RunSettings settings;
  settings.G = e.G;
  settings.displayScale = e.displayScale;
  table.count = 0;
  for (const PlanetSpec& s : e.start) {
    const int i = table.count++;
    table.planets[i].position = Vector2f(s.x, s.y);
    table.planets[i].SetVelocity(s.vx, s.vy);
    table.planets[i].mass = s.mass;
    table.planets[i].BindWindow(window);
    table.radii[i] = s.radius;
    BuildPlanetDisc(table, i, e.displayScale);
  }
  for (float t : e.frameTimes) {
    window.SetFrameTime(t);
    MergePass(table, settings, physics);
    GravityPass(table, settings, physics);
    MovePass(table);
  }
  ASSERT_EQ(table.count, static_cast<int>(e.end.size()));
  for (int i = 0; i < table.count; ++i) {
    EXPECT_TRUE(SamePlanet(table, i, e.end[i].planet));
    EXPECT_TRUE(SameBits(table.discs[i].DrawnRadius(), e.end[i].discRadius)) << "slot " << i;
    EXPECT_TRUE(SameBits(table.discs[i].getPosition().x, e.end[i].discX)) << "slot " << i;
    EXPECT_TRUE(SameBits(table.discs[i].getPosition().y, e.end[i].discY)) << "slot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Worked, PhysicsExample,
    ::testing::Values(
        // Two planets of radius 10 that overlap: mass, momentum and centre of
        // mass kept; the radius one step above the exact cube root of 2000.
        Example{"merging_pair",
                100,
                3,
                {{0, 0, 2, 0, 1, 10}, {5, 0, 0, 4, 1, 10}},
                {0.0f},
                {{{2.5f, 0, 1, 2, 2, 12.599211692810059f}, 12.599211692810059f * 3, 2.5f, 0}}},
        // A chain in one pass: 1 into 0, then 2 (moved into slot 1) into 0.
        Example{"chain_of_three",
                100,
                1,
                {{0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}},
                {0.0f},
                {{{0.3333333432674408f, 0.3333333432674408f, 0, 0, 3, 1.4422496557235718f},
                  1.4422496557235718f,
                  0.3333333432674408f,
                  0.3333333432674408f}}},
        // G = 125, t = 0.5: velocities (3, 4) and (-1.5, -2), then positions.
        Example{"pull_and_move",
                125,
                2,
                {{0, 0, 0, 0, 1, 1}, {3, 4, 0, 0, 2, 1}},
                {0.5f},
                {{{1.5f, 2, 3, 4, 1, 1}, 2, 1.5f, 2}, {{2.25f, 3, -1.5f, -2, 2, 1}, 2, 2.25f, 3}}},
        // One planet has no pull: it drifts in a straight line.
        Example{"lone_planet_drifts",
                100000,
                1,
                {{10, 20, 4, -8, 1, 1}},
                {0.25f, 0.25f, 0.5f},
                {{{14, 12, 4, -8, 1, 1}, 1, 14, 12}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
