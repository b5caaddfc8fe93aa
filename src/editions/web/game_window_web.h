#pragma once

// The browser's window: editions/game_window.h includes it for the web build
// (emscripten), in place of the desktop's over SFML. The page (src/editions/web/page/page.js)
// holds the window's frame, titled "Tarvennix" with its close button, around
// a square canvas (600 CSS pixels a side, less on a smaller screen) that
// shows the 600 x 600 client area; this object puts the frame up and takes
// it down, draws on the canvas through WebGL, takes the page's input as
// window events and presents by yielding to the browser until its next
// animation frame, so the program's one frame loop stays one loop (the
// build uses ASYNCIFY).
#include "display/window_contract.h"

// The WebGL objects that draw the discs, made once with the canvas's
// drawing context, on the first Open().
struct DiscPipeline {
  unsigned program = 0;
  unsigned vertexBuffer = 0;  // a frame's placed fans, as DiscBatch holds them
  unsigned indexBuffer = 0;   // each fan's 40 triangles, for every slot
  int position = -1;          // the vertex attribute: a point in view units
  int view = -1;              // uniform: center.x, center.y, halfSize.x, halfSize.y
  int colour = -1;            // uniform: the discs' colour, 0.0 to 1.0
};

// The program's one window object. It lives for the whole program; each run
// puts the frame up with Open() and takes it down with Close().
// The client area (WindowShell's kWidth x kHeight) is in the units the
// page gives positions in: the canvas shows it whole, at whatever size the
// page gives it, with as many device pixels as the screen has under it.
class GameWindow : public WindowShell {
 public:
  // Shows the frame, makes the canvas's drawing context on the first call,
  // restarts the frame clock and sets FrameTime to 0. The event queue and
  // MousePosition stay.
  void Open();
  bool IsOpen() const { return open_; }
  // Hides the frame at once; queued events stay queued, and the page's
  // events are no longer fetched.
  void Close();

  // Sets FrameTime from the frame clock, restarts it, then yields to the
  // browser until its next animation frame: the browser shows what was
  // drawn, at the display's rate, and the page's input is taken meanwhile.
  void Present();

  // Oldest pending event; fetches the page's events first when the queue is
  // empty and the window is open. False when nothing is pending.
  bool PollEvent(WindowEvent& event);
  // MousePosition (WindowShell's) is the cursor's or a finger's, in the
  // client area's units (0 to 600 across the canvas, however large it is
  // shown).

  // The drawing buffer's size in device pixels (600 x 600 times the
  // screen's density); valid after the first Open().
  int DrawingWidth() const;
  int DrawingHeight() const;
  // The WebGL objects that draw the discs; valid after the first Open().
  const DiscPipeline& Pipeline() const { return pipeline_; }

 private:
  void Fetch();

  bool open_ = false;
  int context_ = 0;  // the canvas's WebGL context, made once
  DiscPipeline pipeline_;
  double frameStart_ = 0.0;  // milliseconds, the page's monotonic clock
};
static_assert(MeetsWindowContract<GameWindow>());
