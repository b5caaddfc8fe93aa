#pragma once

// The program's one window object, GameWindow, as the edition being built
// has it: the desktop's over SFML, or the browser's over the page's canvas
// and WebGL (emscripten). Both meet display/window_contract.h; this is the
// one file that chooses.
#ifdef __EMSCRIPTEN__
#include "editions/web/game_window_web.h"
#else
#include "editions/desktop/game_window_desktop.h"
#endif
