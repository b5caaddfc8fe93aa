#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/frame.h"
#include "editions/desktop/game_window_desktop.h"
#include "support/x11_harness.h"

// A real window on the test's X server, opened as a run opens it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Connected()) << "no X server: run under tests/support/with_xvfb.sh";
    OpenRunWindow(window, view);
    handle = x.WaitForWindow("Tarvennix", 10.0);
    ASSERT_NE(handle, 0u);
    origin = x.ClientOrigin(handle);
  }

  // Once the X server has taken what was sent: the events fetched, polled
  // until done holds of them all (at most 10 s: under Wine or qemu input
  // can take long to come), with whatever came with them.
  std::vector<WindowEvent> DrainUntil(const std::function<bool(const std::vector<WindowEvent>&)>& done) {
    x.Sync();
    std::vector<WindowEvent> events;
    const bool held = WaitUntil(
        [&] {
          WindowEvent event;
          while (PollEvent(window, event)) events.push_back(event);
          return done(events);
        },
        10.0);
    EXPECT_TRUE(held) << "what the test waits for did not come within 10 s";
    return events;
  }
  // The events pending now, without waiting for any.
  std::vector<WindowEvent> Drain() {
    return DrainUntil([](const std::vector<WindowEvent>&) { return true; });
  }
  // The events until the pointer's moves have come: MousePosition is the
  // client point (clientX, clientY).
  std::vector<WindowEvent> DrainUntilPointerAt(int clientX, int clientY) {
    return DrainUntil([&](const std::vector<WindowEvent>&) {
      return window.MousePosition() == Vector2i(clientX, clientY);
    });
  }
  // The events until count of them are of kinds other than Other.
  std::vector<WindowEvent> DrainUntilCount(std::size_t count) {
    return DrainUntil([&](const std::vector<WindowEvent>& events) { return Kinds(events).size() >= count; });
  }
  static std::vector<WindowEventKind> Kinds(const std::vector<WindowEvent>& events, bool withOther = false) {
    std::vector<WindowEventKind> kinds;
    for (const WindowEvent& e : events)
      if (withOther || e.kind != WindowEventKind::Other) kinds.push_back(e.kind);
    return kinds;
  }
  void PointerAt(int clientX, int clientY) { x.MovePointer(origin.x + clientX, origin.y + clientY); }

  XServer x;
  GameWindow window;
  CameraView view;
  unsigned long handle = 0;
  Point origin;
};
