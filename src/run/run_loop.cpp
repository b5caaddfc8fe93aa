/*
 * Plays runs one after another: console answers and a pause come first, then the window opens, the
 * planets are scattered and frames repeat until a close request. One ProgramState passes through
 * every step and outlives each run. The quit flag belongs to a single frame loop, so closing the
 * window ends that run and leads back to the console question.
 */
#include "run/run_loop.h"

#include <cstdio>

#include "display/platform.h"
#include "run/dialogue.h"
#include "simulation/physics_step.h"
#include "simulation/scatter.h"

bool DisplayAnswers() {
  if (DisplayReachable()) return true;
  std::fprintf(stderr, "tarvennix: %s\n", DisplayUnreachableText().c_str());
  return false;
}

int DialogueLoop(ProgramState& state, std::istream& in, std::ostream& out) {
  for (;;) {
    if (!AskRunValues(in, out, state.table, state.settings)) return 0;
    // Time for the user to move the console out of the way; no window yet.
    out << kPauseText << std::flush;
    SleepMilliseconds(3000);
    // The display can go away while nothing of ours is on it.
    if (!DisplayAnswers()) return 1;

    OpenRunWindow(state.window, state.view);
    ScatterPlanets(state.table, state.settings, state.window);
    PresentStartFrames(state.window);
    FrameLoop(state);

    if (!AskRunAgain(in, out)) return 0;
  }
}

void FrameLoop(ProgramState& state) {
  bool quitRequested = false;
  do {
    StepPhysics(state.table, state.settings, state.physics);
    DrawFrame(state.window, state.view, state.table, state.batch);
    EventPass(state.window, state.view, state.drag, quitRequested);
    // Runs once a frame after the drain, so a press or release handled just now already counts.
    DragPan(state.drag, state.view, state.window.MousePosition());
  } while (!quitRequested);
}

void EventPass(GameWindow& window, CameraView& view, DragState& drag, bool& quitRequested) {
  WindowEvent event;
  while (PollEvent(window, event)) {
    switch (event.kind) {
      case WindowEventKind::Close:
        quitRequested = true;
        // Events still queued behind the close are handled too, and the loop above ends only after
        // this frame's pan.
        CloseWindow(window);
        break;
      case WindowEventKind::Wheel:
        WheelZoom(view, event.delta);
        break;
      case WindowEventKind::ButtonPress:
        StartDrag(drag, window.MousePosition());
        break;
      case WindowEventKind::ButtonRelease:
        StopDrag(drag);
        break;
      case WindowEventKind::Other:
        break;
    }
  }
}
