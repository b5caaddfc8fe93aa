#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "display/frame.h"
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

  // Every event pending now, after the X server has delivered what was sent.
  std::vector<WindowEvent> Drain() {
    x.Sync();
    SleepSeconds(0.1);
    std::vector<WindowEvent> events;
    WindowEvent event;
    while (PollEvent(window, event)) events.push_back(event);
    return events;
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
