#include "simulation/scatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "simulation/random.h"
#include "simulation/table_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class ScatterTest : public ::testing::Test {
 protected:
  void Scatter(std::uint32_t seed, int count, float speed, float radius = 2.0f, float scale = 3.0f) {
    table.count = count;
    settings.initialSpeed = speed;
    settings.baseRadius = radius;
    settings.displayScale = scale;
    SetRandomSeed(seed);
    ScatterPlanets(table, settings, window);
  }
  static PlanetTable table;
  static PlanetTable other;
  GameWindow window;
  RunSettings settings;
};
PlanetTable ScatterTest::table;
PlanetTable ScatterTest::other;

// The same draws, written out by hand from the C library's generator: the
// reseed value, then distance, angle, vy and vx, for every planet.
TEST_F(ScatterTest, EachPlanetTakesFiveDrawsInOrder) {
  Scatter(1234, 300, 7.5f);
  const int afterScatter = std::rand();

  std::srand(1234);
  for (int i = 0; i < 300; ++i) {
    std::srand(static_cast<unsigned>(std::rand() % 100001));
    const int distanceDraw = std::rand();
    const int angleDraw = std::rand();
    const int vyDraw = std::rand();
    const int vxDraw = std::rand();
    const float area = static_cast<float>(static_cast<double>(distanceDraw) / RAND_MAX * 360000.0);
    const float distance = static_cast<float>(std::sqrt(static_cast<double>(area)));
    const float angle = static_cast<float>(angleDraw % 601);
    const PlanetSpec expected{static_cast<float>(static_cast<double>(std::cos(angle)) * distance + 300.0),
                              static_cast<float>(static_cast<double>(std::sin(angle)) * distance + 300.0),
                              7.5f * static_cast<float>(vxDraw % 3 - 1),
                              7.5f * static_cast<float>(vyDraw % 3 - 1),
                              1.0f,
                              2.0f};
    ASSERT_TRUE(SamePlanet(table, i, expected));
  }
  EXPECT_EQ(afterScatter, std::rand());
}

TEST_F(ScatterTest, SpeedZeroStillDrawsForTheVelocities) {
  Scatter(99, 50, 0.0f);
  const int afterStill = std::rand();
  Scatter(99, 50, 200.0f);
  EXPECT_EQ(afterStill, std::rand());
  // One planet: five draws, nothing more.
  Scatter(5, 1, 1.0f);
  const int afterOne = std::rand();
  std::srand(5);
  std::srand(static_cast<unsigned>(std::rand() % 100001));
  for (int i = 0; i < 4; ++i) std::rand();
  EXPECT_EQ(afterOne, std::rand());
}

TEST_F(ScatterTest, SameSeedGivesTheSameLayout) {
  Scatter(777, 1000, 3.0f);
  std::swap(table, other);
  Scatter(777, 1000, 3.0f);
  for (int i = 0; i < 1000; ++i) {
    const MiniPlanet& p = other.planets[i];
    ASSERT_TRUE(SamePlanet(table, i, {p.position.x, p.position.y, p.vx, p.vy, p.mass, other.radii[i]}));
  }
}

TEST_F(ScatterTest, PlanetsLieOnWholeRadianRaysWithinTheScatterDisc) {
  const float speed = 12.5f;
  Scatter(2024, 1000, speed, 4.0f, 2.5f);
  for (int i = 0; i < 1000; ++i) {
    const MiniPlanet& p = table.planets[i];
    const double dx = p.position.x - 300.0, dy = p.position.y - 300.0;
    const double distance = std::hypot(dx, dy);
    ASSERT_LE(distance, 600.0 + 1e-3) << i;
    if (distance > 1.0) {
      // atan2 of the position gives the angle modulo 2 pi: some whole k in 0..600.
      bool onRay = false;
      for (int k = 0; k <= 600 && !onRay; ++k) {
        const double off = std::remainder(std::atan2(dy, dx) - k, 2 * kPi);
        onRay = std::fabs(off) < 1e-3;
      }
      ASSERT_TRUE(onRay) << "planet " << i << " at " << p.position.x << ", " << p.position.y;
    }
    for (float v : {p.vx, p.vy}) ASSERT_TRUE(v == -speed || v == 0.0f || v == speed) << v;
    EXPECT_EQ(p.window, &window);
    EXPECT_EQ(p.mass, 1.0f);
    EXPECT_EQ(table.radii[i], 4.0f);
    EXPECT_EQ(table.discs[i].DrawnRadius(), 10.0f);
    EXPECT_EQ(table.discs[i].getPosition(), Vector2f(0, 0));
  }
}

TEST_F(ScatterTest, RandomFloatSpansBothEnds) {
  // rand() itself reaches RAND_MAX rarely; the formula is what matters here.
  EXPECT_EQ(RandomFloat(-2.0f, -2.0f), -2.0f);
  for (int i = 0; i < 1000; ++i) {
    const float value = RandomFloat(0.0f, 360000.0f);
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 360000.0f);
    const int whole = RandomInt(-1, 1);
    ASSERT_TRUE(whole >= -1 && whole <= 1);
  }
}

#ifdef _WIN32
// The Windows build draws from the reference platform's generator, the
// Windows C runtime's rand(): fifteen bits, and seed 1 starts 41, 18467, ...
// (state * 214013 + 2531011, bits 16 to 30).
TEST(RandomOnWindows, IsTheCRuntimesFifteenBitGenerator) {
  EXPECT_EQ(RAND_MAX, 32767);
  SetRandomSeed(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
    EXPECT_EQ(std::rand(), expected);
  // A reseed value never exceeds 32767 here, so RandomInt(0, 100000) is the draw itself.
  SetRandomSeed(1);
  EXPECT_EQ(RandomInt(0, 100000), 41);
}
#endif

#ifdef __EMSCRIPTEN__
// The browser's edition draws from the web C library's generator, musl's
// rand(): 31 bits, the top ones of a 64-bit state that srand(s) sets to
// s - 1 and each draw takes to state * 6364136223846793005 + 1; seed 1
// starts 0, 740882966, ... The page's layouts are these draws.
TEST(RandomInTheBrowser, IsTheWebCLibrarysGenerator) {
  EXPECT_EQ(RAND_MAX, 2147483647);
  SetRandomSeed(1);
  for (int expected : {0, 740882966, 1616430695, 1708849955, 1669437588, 406334850, 276737754, 1296416700,
                       672443628, 1438950452})
    EXPECT_EQ(std::rand(), expected);
  SetRandomSeed(3);
  EXPECT_EQ(RandomInt(0, 100000), 1481765933 % 100001);
  EXPECT_EQ(RandomFloat(0.0f, 1.0f), static_cast<float>(344494776 / 2147483647.0));
}
#endif

}  // namespace
