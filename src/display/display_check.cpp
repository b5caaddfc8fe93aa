/*
 * Tests the display by opening a throwaway connection.
 */
#include "display/display_check.h"

#include <X11/Xlib.h>

bool DisplayReachable() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // Without this, each successful probe would leak its connection.
  XCloseDisplay(display);
  return true;
}
