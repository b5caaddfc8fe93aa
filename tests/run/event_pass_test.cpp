// The event drain of a frame and the pan after it, on a real window with
// input sent through the X server.
#include <gtest/gtest.h>

#include "display/window_fixture.h"
#include "run/run_loop.h"

namespace {

class EventPassTest : public WindowTest {
 protected:
  // One frame's events and pan, after the X server has delivered the input.
  void Frame() {
    x.Sync();
    SleepSeconds(0.1);
    EventPass(window, view, drag, quitRequested);
    DragPan(drag, view, window.MousePosition());
  }
  DragState drag;
  bool quitRequested = false;
};

TEST_F(EventPassTest, APressAndItsReleaseInOneFrameLeaveTheViewAlone) {
  PointerAt(100, 100);
  Frame();
  x.Button(1, true);
  PointerAt(160, 130);
  x.Button(1, false);
  Frame();
  EXPECT_FALSE(drag.dragging);
  EXPECT_EQ(view.center, Vector2f(300, 300));
}

TEST_F(EventPassTest, APressRecordsTheMovesFetchedBehindIt) {
  PointerAt(100, 100);
  Frame();
  x.Button(2, true);
  PointerAt(130, 110);
  Frame();  // the press already sees (130, 110): nothing to pan yet
  EXPECT_TRUE(drag.dragging);
  EXPECT_EQ(view.center, Vector2f(300, 300));
  PointerAt(150, 140);
  Frame();
  EXPECT_EQ(view.center, Vector2f(280, 270));
  // Moves fetched with the release are not applied.
  PointerAt(190, 150);
  x.Button(2, false);
  Frame();
  EXPECT_EQ(view.center, Vector2f(280, 270));
  EXPECT_EQ(drag.lastX, 150.0f);
}

TEST_F(EventPassTest, ACloseRequestEndsTheRunButNotTheDrain) {
  PointerAt(300, 300);
  Frame();
  x.SendCloseRequest(handle);
  x.Click(4);  // a wheel notch and a press queued behind the close request
  x.Button(1, true);
  Frame();
  EXPECT_TRUE(quitRequested);
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(view.halfSize, Vector2f(272.7272644f, 272.7272644f));
  EXPECT_TRUE(drag.dragging);

  // The next run resets the view; the drag state carries over.
  OpenRunWindow(window, view);
  EXPECT_EQ(view.halfSize, Vector2f(300, 300));
  EXPECT_TRUE(drag.dragging);
}

}  // namespace
