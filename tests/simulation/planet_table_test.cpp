/*
 * Checks that RemovePlanet keeps the live slots packed by moving the last planet into the gap, and
 * what a new table holds. Fill gives each slot values derived from its index, and
 * ExpectSlotHoldsPlanet recomputes them, so a planet can be recognised after it changes slot.
 */
#include "simulation/planet_table.h"

#include <gtest/gtest.h>

namespace {

// Gives slot i a recognisable planet: position (i, 10 i), mass i + 1, ...
void Fill(PlanetTable& table, int count, FrameClock& window) {
  table.count = count;
  for (int i = 0; i < count; ++i) {
    MiniPlanet& p = table.planets[i];
    p.position = Vector2f(static_cast<float>(i), 10.0f * i);
    p.SetVelocity(0.5f * i, -0.25f * i);
    p.mass = i + 1.0f;
    p.BindWindow(window);
    table.radii[i] = 1.0f + i;
    // One more than the physics radius, so a mix-up of the two radii would show.
    table.discs[i] = PlanetDisc(2.0f + i);
    table.discs[i].setPosition(p.position);
  }
}

// Slot and planet are separate because a move parts them: planet 4 is position (4, 40), velocity
// (2, -1), mass 5, wherever it lies. The window pointer is not compared here.
void ExpectSlotHoldsPlanet(const PlanetTable& table, int slot, int planet) {
  const MiniPlanet& p = table.planets[slot];
  EXPECT_EQ(p.position, Vector2f(static_cast<float>(planet), 10.0f * planet)) << "slot " << slot;
  EXPECT_EQ(p.vx, 0.5f * planet);
  EXPECT_EQ(p.vy, -0.25f * planet);
  EXPECT_EQ(p.mass, planet + 1.0f);
  EXPECT_EQ(table.radii[slot], 1.0f + planet);
  EXPECT_EQ(table.discs[slot].DrawnRadius(), 2.0f + planet);
  EXPECT_EQ(table.discs[slot].getPosition(), p.position);
}

class PlanetTableTest : public ::testing::Test {
 protected:
  static PlanetTable table;
  FrameClock window;
};
PlanetTable PlanetTableTest::table;

TEST_F(PlanetTableTest, RemovingAMiddleSlotMovesTheLastPlanetIntoIt) {
  Fill(table, 5, window);
  RemovePlanet(table, 1);
  EXPECT_EQ(table.count, 4);
  ExpectSlotHoldsPlanet(table, 0, 0);
  ExpectSlotHoldsPlanet(table, 1, 4);  // the last live planet, whole
  ExpectSlotHoldsPlanet(table, 2, 2);
  ExpectSlotHoldsPlanet(table, 3, 3);
  EXPECT_EQ(table.planets[1].window, &window);
  // The slot left behind keeps its old contents; it is no longer live.
  ExpectSlotHoldsPlanet(table, 4, 4);
}

TEST_F(PlanetTableTest, RemovingTheLastSlotOnlyLowersTheCount) {
  Fill(table, 3, window);
  RemovePlanet(table, 2);
  EXPECT_EQ(table.count, 2);
  // Runs to 3, not to count, to show that the removed slot 2 is not cleared.
  for (int i = 0; i < 3; ++i) ExpectSlotHoldsPlanet(table, i, i);
}

TEST_F(PlanetTableTest, RemovingTheFirstOfTwoLeavesOne) {
  Fill(table, 2, window);
  RemovePlanet(table, 0);
  EXPECT_EQ(table.count, 1);
  ExpectSlotHoldsPlanet(table, 0, 1);
}

TEST(PlanetTableStart, StartsFullOfZeroPlanets) {
  // A table of its own, since the fixture's shared one may already have been filled by other
  // tests.
  static PlanetTable fresh;
  // The count starts at the maximum, not zero, so code that fills a table must set it.
  EXPECT_EQ(fresh.count, kMaxPlanets);
  for (int i = 0; i < kMaxPlanets; ++i) {
    EXPECT_EQ(fresh.planets[i].position, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(fresh.planets[i].window, nullptr);
    EXPECT_EQ(fresh.planets[i].mass, 0.0f);
    EXPECT_EQ(fresh.radii[i], 0.0f);
    EXPECT_TRUE(fresh.discs[i].IsEmpty());
  }
}

}  // namespace
