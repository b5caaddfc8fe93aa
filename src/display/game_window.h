#pragma once

// The program's one window object, GameWindow, as the edition being built
// has it: the desktop's over SFML, the browser's over the page's canvas and
// WebGL. Both offer the same calls to the run loop, the frame and the camera
// controls (Open, IsOpen, Close, Present, PollEvent, MousePosition, and the
// FrameTime of the FrameClock the planets are bound to); the build picks the
// edition, and this is the one file that chooses.
#ifdef __EMSCRIPTEN__
#include "editions/web/game_window_web.h"
#else
#include "editions/desktop/game_window_desktop.h"
#endif
