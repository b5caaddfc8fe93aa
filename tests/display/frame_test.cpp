/*
 * Draws a few planets in a real window and reads the pixels back to check where the discs land and
 * how large they are. A test calls Planets first, to fill the shared table and place the discs,
 * may then change the view or the window's size, and calls Draw last, to capture the picture and
 * get its blobs. Until a test changes them, view and window map world points to pixels one to one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/window_fixture.h"
#include "simulation/gravity_pass.h"
#include "simulation/move_pass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FrameTest : public WindowTest {
 protected:
  // Live planets at the given points; one more, stale, slot beyond count.
  void Planets(std::initializer_list<Vector2f> points, float radius, float scale) {
    // The table is static and outlives each test, so the count left by the test before must go
    // first.
    table.count = 0;
    for (Vector2f p : points) {
      const int i = table.count++;
      table.planets[i].position = p;
      table.planets[i].BindWindow(window);
      table.radii[i] = radius;
      BuildPlanetDisc(table, i, scale);
    }
    // count is not raised here, so this slot gets a built disc without being live; the points must
    // leave room for it.
    table.planets[table.count].position = Vector2f(450, 150);
    table.radii[table.count] = radius;
    BuildPlanetDisc(table, table.count, scale);
    window.SetFrameTime(0.0f);
    MovePass(table);  // places the discs (t = 0 moves nothing)
    table.discs[table.count].setPosition(450, 150);
  }
  std::vector<Blob> Draw() {
    DrawFrame(window, view, table, batch);
    const Image picture = x.Capture(handle);
    int other = 0;
    Point first;
    for (int y = 0; y < picture.height; ++y) {
      for (int px = 0; px < picture.width; ++px) {
        if (picture.IsDisc(px, y) || picture.IsBackground(px, y)) continue;
        if (other++ == 0) first = Point{px, y};
      }
    }
    EXPECT_EQ(other, 0) << "pixels neither disc nor background, the first at " << first.x << "," << first.y;
    return FindDiscBlobs(picture);
  }
  static PlanetTable table;
  static DiscBatch batch;
};
PlanetTable FrameTest::table;
DiscBatch FrameTest::batch;

TEST_F(FrameTest, DrawsTheLiveDiscsOnlyOnWhite) {
  Planets({{300, 300}}, 10.0f, 2.0f);
  const std::vector<Blob> blobs = Draw();
  // The stale disc at (450, 150) lies inside this view, so drawing it too would give a second
  // blob.
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_NEAR(blobs[0].x, 300.0, 0.5);
  EXPECT_NEAR(blobs[0].y, 300.0, 0.5);
  // A 40-gon of radius 20 has 99.6 % of the circle's area.
  EXPECT_NEAR(blobs[0].area, 20 * 20 * 20 * std::sin(2 * kPi / 40), 25);
  EXPECT_EQ(blobs[0].right - blobs[0].left + 1, 40);
}

TEST_F(FrameTest, ARadiusOfOneDrawsAOnePixelDisc) {
  Planets({{100.5f, 100.5f}}, 1.0f, 1.0f);
  const std::vector<Blob> blobs = Draw();
  ASSERT_EQ(blobs.size(), 1u);
  // The disc is centred on the middle of a pixel; the middles of the four neighbours lie exactly 1
  // away, on the rim, and may or may not be filled.
  EXPECT_GE(blobs[0].area, 1);
  EXPECT_LE(blobs[0].area, 5);
}

TEST_F(FrameTest, TheViewMapsItsRectangleOntoTheWindow) {
  Planets({{200, 300}, {140, 240}}, 10.0f, 2.0f);
  view.center = Vector2f(200, 300);
  view.halfSize = Vector2f(150, 150);  // twice as large
  std::vector<Blob> blobs = Draw();
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_NEAR(blobs[0].x, 180.0, 0.5);  // (140, 240) -> (180, 180), first in row order
  EXPECT_NEAR(blobs[0].y, 180.0, 0.5);
  EXPECT_NEAR(blobs[1].x, 300.0, 0.5);
  EXPECT_EQ(blobs[1].right - blobs[1].left + 1, 80);

  // A negative half-size turns the picture half a turn about the centre.
  view.center = Vector2f(300, 300);
  view.halfSize = Vector2f(-300, -300);
  blobs = Draw();
  ASSERT_EQ(blobs.size(), 2u);
  // The turn swaps the row order: this planet stays at row 300 and now comes before the other, at
  // row 360.
  EXPECT_NEAR(blobs[0].x, 400.0, 0.5);  // (200, 300) -> (400, 300)
  EXPECT_NEAR(blobs[0].y, 300.0, 0.5);
  EXPECT_NEAR(blobs[1].x, 460.0, 0.5);  // (140, 240) -> (460, 360)
  EXPECT_NEAR(blobs[1].y, 360.0, 0.5);
}

TEST_F(FrameTest, AResizedWindowShowsTheSameViewStretched) {
  Planets({{150, 300}}, 20.0f, 2.0f);
  x.Resize(handle, 300, 600);
  // The resize reaches the window through its events.
  DrainUntil(
      [&](const std::vector<WindowEvent>&) { return window.Target().getSize() == sf::Vector2u(300, 600); });
  const std::vector<Blob> blobs = Draw();
  ASSERT_EQ(x.ClientSize(handle).x, 300);
  ASSERT_EQ(blobs.size(), 1u);
  // The width halves from 600 to 300, so x goes from 150 to 75 while y stays.
  EXPECT_NEAR(blobs[0].x, 75.0, 0.5);
  EXPECT_NEAR(blobs[0].y, 300.0, 0.5);
  EXPECT_EQ(blobs[0].right - blobs[0].left + 1, 40);  // squeezed to half its width
  EXPECT_EQ(blobs[0].bottom - blobs[0].top + 1, 80);
}

}  // namespace
