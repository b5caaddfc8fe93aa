#include <gtest/gtest.h>

#include <SFML/Window/ContextSettings.hpp>
#include <algorithm>

#include "display/window_fixture.h"

namespace {

using Kind = WindowEventKind;

TEST_F(WindowTest, OpensCentredWithTitleSizeAndContext) {
  EXPECT_EQ(x.Title(handle), "Tarvennix");
  const Point size = x.ClientSize(handle);
  EXPECT_EQ(size.x, 600);
  EXPECT_EQ(size.y, 600);
  // Centred on the 1024 x 768 test screen.
  EXPECT_EQ(origin.x, 212);
  EXPECT_EQ(origin.y, 84);
  const sf::ContextSettings settings = window.Target().getSettings();
  EXPECT_EQ(settings.depthBits, 24u);
  EXPECT_EQ(settings.stencilBits, 8u);
  EXPECT_EQ(settings.antialiasingLevel, 0u);
  EXPECT_EQ(window.FrameTime(), 0.0f);
  EXPECT_EQ(view.center, Vector2f(300, 300));
  EXPECT_EQ(view.halfSize, Vector2f(300, 300));
}

TEST_F(WindowTest, ASecondRunStartsWithTheViewResetAndFrameTimeZero) {
  view.center = Vector2f(-50, 20);
  view.halfSize = Vector2f(-30, -30);
  PresentStartFrames(window);
  CloseWindow(window);
  ASSERT_TRUE(x.WaitUntilGone("Tarvennix", 5.0));
  OpenRunWindow(window, view);
  EXPECT_NE(x.WaitForWindow("Tarvennix", 10.0), 0u);
  EXPECT_EQ(view.center, Vector2f(300, 300));
  EXPECT_EQ(view.halfSize, Vector2f(300, 300));
  EXPECT_EQ(window.FrameTime(), 0.0f);
}

TEST_F(WindowTest, FrameTimeIsTheTimeBetweenTheLastTwoPresentations) {
  SleepSeconds(0.3);
  window.Target().clear();
  window.Present();
  // Nothing was presented before this, so the first frame time runs from the opening and includes
  // the sleep.
  const float sinceOpen = window.FrameTime();
  EXPECT_GE(sinceOpen, 0.3f);
  PresentStartFrames(window);
  // The second grey presentation follows the first at once.
  EXPECT_GT(window.FrameTime(), 0.0f);
  EXPECT_LT(window.FrameTime(), sinceOpen);
  const Image grey = x.Capture(handle);
  ASSERT_EQ(grey.width, 600);
  for (int y = 0; y < grey.height; y += 7)
    for (int px = 0; px < grey.width; px += 7)
      ASSERT_TRUE(grey.IsColour(px, y, kStartGrey)) << px << "," << y;
}

TEST_F(WindowTest, TheFirstFrameAfterTheStartFramesIsShortHoweverLateTheyCome) {
  // The start frames come long after the window opened (as after a slow
  // scatter); the first FrameTime the run sees must not count that wait.
  SleepSeconds(0.3);
  PresentStartFrames(window);
  // Half the sleep: a frame time that still counted the wait would be at least 0.3.
  EXPECT_LT(window.FrameTime(), 0.15f);
}

TEST_F(WindowTest, EventsComeInOrderAndMouseMovesCountWhenFetched) {
  Drain();
  PointerAt(10, 20);
  DrainUntilPointerAt(10, 20);
  EXPECT_EQ(window.MousePosition(), Vector2i(10, 20));

  x.Button(1, true);
  PointerAt(50, 60);
  x.Button(3, true);
  x.Button(3, false);
  x.Button(1, false);
  x.Sync();
  // Taking the press already shows the move queued behind it.
  WindowEvent first;
  ASSERT_TRUE(WaitUntil(
      [&] {
        while (PollEvent(window, first))
          if (first.kind != Kind::Other) return true;
        return false;
      },
      10.0));
  EXPECT_EQ(first.kind, Kind::ButtonPress);
  EXPECT_EQ(window.MousePosition(), Vector2i(50, 60));
  std::vector<WindowEvent> rest = DrainUntilCount(3);
  EXPECT_EQ(Kinds(rest), (std::vector<Kind>{Kind::ButtonPress, Kind::ButtonRelease, Kind::ButtonRelease}));
  // Presses and releases leave the position alone.
  EXPECT_EQ(window.MousePosition(), Vector2i(50, 60));
}

TEST_F(WindowTest, OneWheelNotchIsOneMovement) {
  PointerAt(300, 300);
  Drain();
  x.Click(4);  // forward, away from the user
  x.Click(4);
  x.Click(5);  // back
  const std::vector<WindowEvent> events = DrainUntil([](const std::vector<WindowEvent>& fetched) {
    return std::count_if(fetched.begin(), fetched.end(),
                         [](const WindowEvent& e) { return e.kind == Kind::Wheel; }) >= 3;
  });
  std::vector<int> deltas;
  for (const WindowEvent& e : events) {
    if (e.kind == Kind::Wheel) deltas.push_back(e.delta);
    EXPECT_NE(e.kind, Kind::ButtonPress);
    EXPECT_NE(e.kind, Kind::ButtonRelease);
  }
  EXPECT_EQ(deltas, (std::vector<int>{1, 1, -1}));
}

TEST_F(WindowTest, AllFiveButtonsPressAndRelease) {
  PointerAt(300, 300);
  Drain();
  for (int button : {1, 2, 3, 8, 9}) x.Click(button);
  const std::vector<Kind> kinds = Kinds(DrainUntilCount(10));
  ASSERT_EQ(kinds.size(), 10u);
  for (std::size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(kinds[i], i % 2 == 0 ? Kind::ButtonPress : Kind::ButtonRelease);
}

TEST_F(WindowTest, ClosingKeepsTheEventsQueuedBehindTheCloseRequest) {
  PointerAt(300, 300);
  Drain();
  x.Button(1, true);
  x.SendCloseRequest(handle);
  x.Button(1, false);
  x.Sync();
  // Taken until the close request, and the rest of the queue after it: a
  // closed window fetches nothing more.
  std::vector<Kind> seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        WindowEvent event;
        while (PollEvent(window, event)) {
          if (event.kind == Kind::Other) continue;
          seen.push_back(event.kind);
          if (event.kind == Kind::Close) {
            CloseWindow(window);
            EXPECT_FALSE(window.IsOpen());
            // The window disappears at once.
            EXPECT_TRUE(x.WaitUntilGone("Tarvennix", 1.0));
          }
        }
        return !window.IsOpen();
      },
      10.0));
  EXPECT_EQ(seen, (std::vector<Kind>{Kind::ButtonPress, Kind::Close, Kind::ButtonRelease}));
  // Nothing more is fetched from a closed window.
  PointerAt(10, 10);
  x.Click(1);
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
