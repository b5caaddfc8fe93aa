#include <X11/Xlib.h>
#include <malloc.h>

#include <SFML/System/Sleep.hpp>

#include "display/platform.h"

bool DisplayReachable() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

std::string DisplayUnreachableText() {
  // Xlib's own reading of DISPLAY, the name XOpenDisplay(nullptr) tries.
  std::string name = XDisplayName(nullptr);
  if (name.empty()) return "cannot open the X display (is DISPLAY set?)";
  // The message stays one line whatever DISPLAY holds.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return "cannot open the X display " + name;
}

void ReturnFreeHeap() { malloc_trim(0); }

void SleepMilliseconds(int ms) { sf::sleep(sf::milliseconds(ms)); }
