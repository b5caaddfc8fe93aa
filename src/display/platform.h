#pragma once

// The few calls that differ between the systems the program runs on. Each
// platform has its own file behind this header (platform_x11.cpp,
// platform_windows.cpp, and the browser's platform_web.cpp), and the build
// picks one; nothing else of the program depends on the platform. (What
// depends on the processor is the kernel table's: simulation/kernel_table.h.)

#include <string>

// True when a window can be put up at all. On X11: when the display named by
// DISPLAY answers. A Windows session always has its desktop; a page, when
// its browser gives it WebGL.
bool DisplayReachable();

// What to tell the user when DisplayReachable() is false, as one line
// without its line end. On X11 it names the display that was tried, or, when
// DISPLAY is unset or empty, asks whether it is set; in the browser it says
// that WebGL is missing.
std::string DisplayUnreachableText();

// Gives the heap's free pages back to the system, after a closed window's
// drawing context (megabytes under a software renderer) was freed into it.
void ReturnFreeHeap();

// Sleeps for ms milliseconds: the pause before a run's window. (In the
// browser the page stays responsive meanwhile.)
void SleepMilliseconds(int ms);
