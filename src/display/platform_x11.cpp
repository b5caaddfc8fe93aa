/*
 * Probes the X display, trims the heap and sleeps, statelessly.
 */
#include <X11/Xlib.h>
#include <malloc.h>

#include <SFML/System/Sleep.hpp>

#include "display/platform.h"

bool DisplayReachable() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // Left open, each successful probe would leak a connection.
  XCloseDisplay(display);
  return true;
}

void ReturnFreeHeap() { malloc_trim(0); }

void SleepMilliseconds(int ms) { sf::sleep(sf::milliseconds(ms)); }
