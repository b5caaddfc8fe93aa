#pragma once

#include "display/camera_controls.h"
#include "display/window_contract.h"
#include "geometry/planet_disc.h"
#include "geometry/vector2.h"
#include "simulation/planet_table.h"

// The frame as the run loop sees it, the same in every edition: each
// edition defines these (editions/desktop/frame_desktop.cpp over SFML and
// OpenGL, editions/web/frame_web.cpp over WebGL in the browser).

// Where DrawFrame gathers the fans of the discs in view, each moved to its
// disc's place, to hand them to OpenGL in one call. Rebuilt by every frame
// from the discs, so nothing in it outlives the frame; made once, with the
// program's other state, so that drawing never allocates.
struct DiscBatch {
  Vector2f vertices[kMaxPlanets * PlanetDisc::kFanVertices];
  int first[kMaxPlanets];  // where each fan starts in vertices
  int sizes[kMaxPlanets];  // its vertex count: kFanVertices
};

// Puts the run's window up, resets the view to (0, 0)-(600, 600).
void OpenRunWindow(GameWindow& window, CameraView& view);
// Grey, present, grey, present: the second sets the first frame's FrameTime.
void PresentStartFrames(GameWindow& window);
// White, the live discs in slot order through the view, present. The discs
// go in one call where the window's context can take it, else one by one.
void DrawFrame(GameWindow& window, const CameraView& view, const PlanetTable& table, DiscBatch& batch);
bool PollEvent(GameWindow& window, WindowEvent& event);
void CloseWindow(GameWindow& window);

// The desktop's alone, which its tests and benchmarks compare: how a frame's
// discs reach OpenGL, all of them in one glMultiDrawArrays call, or one SFML
// draw each. Both give the same pixels; OneCall needs the window's context
// to have glMultiDrawArrays.
enum class DiscDrawing { OneCall, OneByOne };
// DrawFrame with the discs drawn the given way: for the benchmarks that
// compare the two.
void DrawFrameAs(DiscDrawing how, GameWindow& window, const CameraView& view, const PlanetTable& table,
                 DiscBatch& batch);
// DrawFrame's middle step: the live discs that can show in the view, drawn
// through it in slot order onto what the window holds, the given way
// (OneCall only where the context has the function, else one by one).
void DrawDiscs(DiscDrawing how, GameWindow& window, const CameraView& view, const PlanetTable& table,
               DiscBatch& batch);
