#pragma once

// True when the X server named by DISPLAY answers. SFML 2.5 aborts the
// process when it cannot open the display, so the program asks first.
bool DisplayReachable();
