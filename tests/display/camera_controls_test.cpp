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

TEST(Drag, PanFollowsTheCursorAtTwoZooms) {
  struct Case {
    int wheel;
    float perPixel;  // view units per pixel
  } cases[] = {{0, 1.0f}, {1, 272.7272644f / 300.0f}, {-20, -1.0f}};
  for (const Case& c : cases) {
    DragState drag;
    CameraView view;
    WheelZoom(view, c.wheel);
    StartDrag(drag, {100, 100});
    const Vector2i path[] = {{100, 100}, {160, 130}, {160, 130}, {150, 90}};
    float x = 300.0f, y = 300.0f, lastX = 100.0f, lastY = 100.0f;
    for (Vector2i mouse : path) {
      DragPan(drag, view, mouse);
      x = x + (lastX - static_cast<float>(mouse.x)) * view.halfSize.x / 300.0f;
      y = y + (lastY - static_cast<float>(mouse.y)) * view.halfSize.x / 300.0f;
      lastX = static_cast<float>(mouse.x);
      lastY = static_cast<float>(mouse.y);
      EXPECT_TRUE(SameBits(view.center.x, x));
      EXPECT_TRUE(SameBits(view.center.y, y));
    }
    // Net travel (50, -10) pixels moves the centre the other way, scaled.
    EXPECT_NEAR(view.center.x, 300.0f - 50.0f * c.perPixel, 1e-3);
    EXPECT_NEAR(view.center.y, 300.0f + 10.0f * c.perPixel, 1e-3);
  }
}

}  // namespace
