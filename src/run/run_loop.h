#pragma once

#include <istream>
#include <ostream>

#include "display/camera_controls.h"
#include "display/frame.h"
#include "editions/game_window.h"
#include "simulation/physics_workspace.h"
#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

// Everything the program keeps: made once in main, reused by every run.
struct ProgramState {
  PlanetTable table;
  RunSettings settings;
  GameWindow window;
  CameraView view;
  DragState drag;
  DiscBatch batch;
  // The kernel row the physics runs, the processor's, and its passes' memory.
  PhysicsWorkspace physics;
};

// True when a window can be put up; otherwise says so in one line on
// standard error.
bool DisplayAnswers();
// Dialogue, pause, run, "once more?" until the answer is not d or the input
// ends: exit status 0. Exit status 1, with DisplayAnswers' line, when the
// display has gone by the end of a pause.
int DialogueLoop(ProgramState& state, std::istream& in, std::ostream& out);
// Frames of one run: physics (merge, gravity, move), draw, events, pan; ends after the
// frame in which the window was closed.
void FrameLoop(ProgramState& state);
// Drains the window's events and hands each to its handler; a close request
// closes the window and sets quitRequested, and the drain goes on.
void EventPass(GameWindow& window, CameraView& view, DragState& drag, bool& quitRequested);
