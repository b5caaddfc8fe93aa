#pragma once

// What the simulation sees of the program's window: its FrameTime. Each
// edition's window (display/window_contract.h: SFML's on the desktop, the
// page's canvas in the browser) derives from it and sets the time at every
// presentation, so a planet bound to the window reads it with no display
// library in sight. A driver with no window steps the table on a clock of
// its own.
class FrameClock {
 public:
  // Seconds between the two most recent presentations; 0 after the window
  // is opened.
  float FrameTime() const { return frameTime_; }
  // For a driver that steps the physics with no window: FrameTime := t.
  void SetFrameTime(float t) { frameTime_ = t; }

 protected:
  float frameTime_ = 0.0f;
};
