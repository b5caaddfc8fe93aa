/*
 * Checks a disc's rim at several radii, vertex by vertex, for distance from the centre and for
 * angle, with tolerances that grow with the radius where lengths are compared.
 */
#include "geometry/planet_disc.h"

#include <gtest/gtest.h>

#include <cmath>

constexpr double kPi = 3.14159265358979323846;

TEST(PlanetDisc, FortyRimVerticesFromThePositiveXAxisClockwiseOnScreen) {
  for (float r : {1.0f, 12.599211692810059f * 3.0f, 100.0f}) {
    const PlanetDisc disc(r);
    EXPECT_EQ(disc.RimVertex(0), Vector2f(r, 0.0f));
    // Steps of 9 degrees, turning towards positive y.
    EXPECT_NEAR(disc.RimVertex(10).x, 0.0f, 1e-5f * r);
    EXPECT_FLOAT_EQ(disc.RimVertex(10).y, r);
    EXPECT_FLOAT_EQ(disc.RimVertex(20).x, -r);
    for (int i = 0; i < PlanetDisc::kRimVertices; ++i) {
      const Vector2f v = disc.RimVertex(i);
      EXPECT_NEAR(std::hypot(v.x, v.y), r, 1e-5 * r) << i;
      // remainder folds the expected angle into the range atan2 returns: vertex 30 stands at 270
      // degrees, which becomes -90.
      EXPECT_NEAR(std::atan2(v.y, v.x), std::remainder(i * 2.0 * kPi / 40.0, 2 * kPi), 1e-5) << i;
    }
    EXPECT_EQ(disc.getPosition(), Vector2f(0, 0));
    EXPECT_EQ(disc.DrawnRadius(), r);
  }
  EXPECT_TRUE(PlanetDisc().IsEmpty());
  EXPECT_FALSE(PlanetDisc(1.0f).IsEmpty());
}
