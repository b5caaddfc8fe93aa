#include "display/camera_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/table_fixture.h"

namespace {

struct ZoomCase {
  const char* name;
  std::vector<int> deltas;
  float halfSize;  // both components, from the reset value 300
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class WheelZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(WheelZoomTest, DividesTheHalfSizeAboutAFixedCentre) {
  CameraView view;
  view.center = Vector2f(123.5f, -40.0f);
  for (int delta : GetParam().deltas) WheelZoom(view, delta);
  EXPECT_TRUE(SameBits(view.halfSize.x, GetParam().halfSize));
  EXPECT_TRUE(SameBits(view.halfSize.y, GetParam().halfSize));
  EXPECT_EQ(view.center, Vector2f(123.5f, -40.0f));
}

// A free-spinning wheel: about 790 notches back would make the half-size
// infinite, and that step is not taken. Forward, notches stop changing it at
// five steps of the smallest float (7e-45: divided by 1.1 it rounds back),
// and a faster wheel's step to zero is not taken. The way back still works.
TEST(WheelZoomAtTheEnds, TheViewIsNeverLost) {
  CameraView view;
  for (int notch = 0; notch < 2000; ++notch) WheelZoom(view, -1);
  EXPECT_TRUE(std::isfinite(view.halfSize.x)) << Hex(view.halfSize.x);
  EXPECT_GT(view.halfSize.x, 1e38f);
  EXPECT_EQ(view.halfSize.x, view.halfSize.y);
  const float widest = view.halfSize.x;
  WheelZoom(view, -1);
  EXPECT_TRUE(SameBits(view.halfSize.x, widest)) << "the step past the largest float is skipped";
  WheelZoom(view, 1);
  EXPECT_TRUE(SameBits(view.halfSize.x, widest / 1.1f)) << "zooming in works again at once";

  for (int notch = 0; notch < 4000; ++notch) WheelZoom(view, 1);
  EXPECT_TRUE(SameBits(view.halfSize.x, 0x1.4p-147f));
  EXPECT_TRUE(SameBits(view.halfSize.y, 0x1.4p-147f));
  WheelZoom(view, 273);  // would divide by 28.3: zero
  EXPECT_TRUE(SameBits(view.halfSize.x, 0x1.4p-147f)) << "the step to zero is skipped";
  WheelZoom(view, -1);
  EXPECT_GT(view.halfSize.x, 0.0f);
  for (int notch = 0; notch < 3000 && view.halfSize.x < 300.0f; ++notch) WheelZoom(view, -1);
  EXPECT_GE(view.halfSize.x, 300.0f) << "zooming back out reaches the picture again";
}

INSTANTIATE_TEST_SUITE_P(
    Deltas, WheelZoomTest,
    ::testing::Values(ZoomCase{"finer_than_a_notch", {0}, 300.0f}, ZoomCase{"one_forward", {1}, 272.7272644f},
                      ZoomCase{"one_back", {-1}, 333.3333435f}, ZoomCase{"nine_back", {-9}, 300.0f / 0.1f},
                      ZoomCase{"factor_zero_ignored", {-10}, 300.0f}, ZoomCase{"half_turn", {-20}, -300.0f},
                      ZoomCase{"most_forward", {273}, 300.0f / 28.3f},
                      ZoomCase{"most_back", {-273}, 300.0f / -26.3f},
                      ZoomCase{"in_then_out", {1, -1}, 300.0f / 1.1f / 0.9f},  // 303.0303...
                      ZoomCase{"three_in_three_out",
                               {1, 1, 1, -1, -1, -1},
                               300.0f / 1.1f / 1.1f / 1.1f / 0.9f / 0.9f / 0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WheelZoom, ThreeInThreeOutEndsAbout1Point03TimesLarger) {
  CameraView view;
  for (int delta : {1, 1, 1, -1, -1, -1}) WheelZoom(view, delta);
  EXPECT_NEAR(view.halfSize.x / 300.0f, 1.0 / (0.99 * 0.99 * 0.99), 1e-5);
}

TEST(Drag, StateTable) {
  DragState drag;
  CameraView view;
  EXPECT_FALSE(drag.dragging);
  DragPan(drag, view, {50, 50});  // no press yet: nothing pans
  EXPECT_EQ(view.center, Vector2f(300, 300));

  StopDrag(drag);  // release while not dragging
  EXPECT_FALSE(drag.dragging);
  StartDrag(drag, {10, 20});
  EXPECT_TRUE(drag.dragging);
  EXPECT_EQ(drag.lastX, 10.0f);
  EXPECT_EQ(drag.lastY, 20.0f);
  StartDrag(drag, {30, 40});  // press while dragging records again
  EXPECT_TRUE(drag.dragging);
  EXPECT_EQ(drag.lastX, 30.0f);
  EXPECT_EQ(drag.lastY, 40.0f);
  StopDrag(drag);
  EXPECT_FALSE(drag.dragging);
  DragPan(drag, view, {0, 0});
  EXPECT_EQ(view.center, Vector2f(300, 300));
}

TEST(Drag, PanFollowsTheCursorAtFourZooms) {
  // Pressed at (100, 100), the pointer goes to (160, 130), stays there for a
  // frame, then goes to (150, 90). After each frame the centre has moved by
  // (last - now) * halfSize.x / 300 in float, worked out by hand:
  // - half-size 300 (the view as opened): one view unit a pixel, the picture
  //   follows the cursor: 300 + 100 - 160 = 240, then 240 + 160 - 150 = 250;
  // - one notch in, half-size 272.72726 (0x1.10ba2ep+8): -60 * 272.72726 /
  //   300 = -54.545456, so 245.45454 (0x1.eae8bap+7), and y 300 - 27.272728
  //   = 272.72726; then + 9.090909 and + 36.363636: 254.54546 (0x1.fd1746p+7)
  //   and 309.0909 (0x1.351746p+8);
  // - one notch back, half-size 333.33334 (0x1.4d5556p+8): -60 * 333.33334
  //   / 300 = -66.66667, so 233.33334 (0x1.d2aaacp+7), y 266.66666
  //   (0x1.0aaaaap+8); then + 11.111112 and + 44.444447: 244.44446
  //   (0x1.e8e39p+7) and 311.1111 (0x1.371c72p+8). Here the product comes
  //   first: halfSize.x / 300 first would give 244.44444 (0x1.e8e38ep+7);
  // - twenty notches back, half-size -300 (the picture half a turn round):
  //   the same pixels pan the other way, to 360, then 350.
  struct Case {
    int wheel;
    Vector2f centres[4];
  } cases[] = {
      {0, {{300, 300}, {240, 270}, {240, 270}, {250, 310}}},
      {1,
       {{300, 300},
        {0x1.eae8bap+7f, 0x1.10ba2ep+8f},
        {0x1.eae8bap+7f, 0x1.10ba2ep+8f},
        {0x1.fd1746p+7f, 0x1.351746p+8f}}},
      {-1,
       {{300, 300},
        {0x1.d2aaacp+7f, 0x1.0aaaaap+8f},
        {0x1.d2aaacp+7f, 0x1.0aaaaap+8f},
        {0x1.e8e39p+7f, 0x1.371c72p+8f}}},
      {-20, {{300, 300}, {360, 330}, {360, 330}, {350, 290}}},
  };
  const Vector2i path[] = {{100, 100}, {160, 130}, {160, 130}, {150, 90}};
  for (const Case& c : cases) {
    DragState drag;
    CameraView view;
    WheelZoom(view, c.wheel);
    StartDrag(drag, {100, 100});
    for (int step = 0; step < 4; ++step) {
      DragPan(drag, view, path[step]);
      EXPECT_TRUE(SameBits(view.center.x, c.centres[step].x)) << "wheel " << c.wheel << ", step " << step;
      EXPECT_TRUE(SameBits(view.center.y, c.centres[step].y)) << "wheel " << c.wheel << ", step " << step;
    }
    EXPECT_EQ(drag.lastX, 150.0f);
    EXPECT_EQ(drag.lastY, 90.0f);
  }
}

}  // namespace
