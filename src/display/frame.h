#pragma once

#include "display/game_window.h"
#include "geometry/planet_disc.h"
#include "geometry/vector2.h"
#include "simulation/planet_table.h"

// The frame as the run loop sees it, the same in every edition: each
// edition's display defines these (editions/desktop/frame_desktop.cpp over SFML and OpenGL on the
// desktop, web/frame_web.cpp over WebGL in the browser).

// The one 2-D view. The visible rectangle is center +- halfSize, y downward,
// mapped onto the whole client area at its current size by every draw. The two
// half-sizes are always equal; a negative half-size mirrors the picture.
struct CameraView {
  // The window's own area at creation, (0, 0)-(kWidth, kHeight).
  Vector2f center{GameWindow::kWidth / 2.0f, GameWindow::kHeight / 2.0f};
  Vector2f halfSize{GameWindow::kWidth / 2.0f, GameWindow::kHeight / 2.0f};
};

// Puts the view back on the window's own area, the rectangle (0, 0)-(kWidth,
// kHeight): its centre and half-size worked out from the rectangle's edges.
inline void ResetView(CameraView& view) {
  const float left = 0.0f, top = 0.0f;
  const float right = static_cast<float>(GameWindow::kWidth),
              bottom = static_cast<float>(GameWindow::kHeight);
  view.center = Vector2f((left + right) * 0.5f, (top + bottom) * 0.5f);
  view.halfSize = Vector2f((right - left) * 0.5f, (bottom - top) * 0.5f);
}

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
