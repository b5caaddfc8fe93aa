// The event drain of a frame and the pan after it, on a real window with
// input sent through the X server.
#include <gtest/gtest.h>

#include <functional>

#include "display/window_fixture.h"
#include "run/run_loop.h"

namespace {

class EventPassTest : public WindowTest {
 protected:
  // Frames' events and pans, as the frame loop runs them, once the X server
  // has taken the input: one, and more until done holds (at most 10 s: under
  // Wine or qemu input can take long to come). A frame with nothing to fetch
  // changes nothing.
  void FramesUntil(const std::function<bool()>& done) {
    x.Sync();
    const bool held = WaitUntil(
        [&] {
          EventPass(window, view, drag, quitRequested);
          DragPan(drag, view, window.MousePosition());
          return done();
        },
        10.0);
    EXPECT_TRUE(held) << "what the test waits for did not come within 10 s";
  }
  void OneFrame() {
    FramesUntil([] { return true; });
  }
  bool MouseAt(int clientX, int clientY) const {
    return window.MousePosition() == Vector2i(clientX, clientY);
  }
  DragState drag;
  bool quitRequested = false;
};

TEST_F(EventPassTest, APressAndItsReleaseInOneFrameLeaveTheViewAlone) {
  PointerAt(100, 100);
  FramesUntil([&] { return MouseAt(100, 100); });
  x.Button(1, true);
  PointerAt(160, 130);
  x.Button(1, false);
  FramesUntil([&] { return MouseAt(160, 130) && !drag.dragging; });
  EXPECT_FALSE(drag.dragging);
  EXPECT_EQ(view.center, Vector2f(300, 300));
}

TEST_F(EventPassTest, APressRecordsTheMovesFetchedBehindIt) {
  PointerAt(100, 100);
  FramesUntil([&] { return MouseAt(100, 100); });
  x.Button(2, true);
  PointerAt(130, 110);
  FramesUntil([&] { return drag.dragging && MouseAt(130, 110); });
  // The press already saw (130, 110): nothing to pan yet.
  EXPECT_EQ(view.center, Vector2f(300, 300));
  PointerAt(150, 140);
  FramesUntil([&] { return MouseAt(150, 140); });
  EXPECT_EQ(view.center, Vector2f(280, 270));
  // Moves fetched with the release are not applied.
  PointerAt(190, 150);
  x.Button(2, false);
  FramesUntil([&] { return !drag.dragging; });
  EXPECT_EQ(view.center, Vector2f(280, 270));
  EXPECT_EQ(drag.lastX, 150.0f);
}

TEST_F(EventPassTest, ACloseRequestEndsTheRunButNotTheDrain) {
  PointerAt(300, 300);
  OneFrame();
  x.SendCloseRequest(handle);
  x.Click(4);  // a wheel notch and a press queued behind the close request
  x.Button(1, true);
  FramesUntil([&] { return quitRequested; });
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(view.halfSize, Vector2f(272.7272644f, 272.7272644f));
  EXPECT_TRUE(drag.dragging);

  // The next run resets the view; the drag state carries over.
  OpenRunWindow(window, view);
  EXPECT_EQ(view.halfSize, Vector2f(300, 300));
  EXPECT_TRUE(drag.dragging);
}

}  // namespace
