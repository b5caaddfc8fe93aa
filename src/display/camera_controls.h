#pragma once

#include "display/window_contract.h"
#include "geometry/vector2.h"

// The camera: the one view of the picture, and the controls that move it.

// The one 2-D view. The visible rectangle is center +- halfSize, y downward,
// mapped onto the whole client area at its current size by every draw. The two
// half-sizes are always equal; a negative half-size mirrors the picture.
struct CameraView {
  // The window's own area at creation, (0, 0)-(kWidth, kHeight).
  Vector2f center{WindowShell::kWidth / 2.0f, WindowShell::kHeight / 2.0f};
  Vector2f halfSize{WindowShell::kWidth / 2.0f, WindowShell::kHeight / 2.0f};
};

// Puts the view back on the window's own area, the rectangle (0, 0)-(kWidth,
// kHeight): its centre and half-size worked out from the rectangle's edges.
inline void ResetView(CameraView& view) {
  const float left = 0.0f, top = 0.0f;
  const float right = static_cast<float>(WindowShell::kWidth),
              bottom = static_cast<float>(WindowShell::kHeight);
  view.center = Vector2f((left + right) * 0.5f, (top + bottom) * 0.5f);
  view.halfSize = Vector2f((right - left) * 0.5f, (bottom - top) * 0.5f);
}

// A wheel movement of delta notches divides the view's half-size by
// delta / kZoomStepDivisor + 1: 1.1 a notch forward, 0.9 a notch back.
constexpr double kZoomStepDivisor = 10.0;

// Lives for the whole program and is never reset between runs.
struct DragState {
  bool dragging = false;
  // Client-area pixels the next pan measures from; set at every press and
  // after every pan. Meaningless before the first press.
  float lastX = 0.0f;
  float lastY = 0.0f;
};

// Divides halfSize by delta / 10 + 1; a factor of exactly 0 is ignored and a
// negative one turns the picture half a turn. A step whose half-size would
// not be finite and non-zero is ignored too, so the view is never lost: far
// out it stops below the largest float, far in at the smallest (subnormal)
// one. The centre never moves.
void WheelZoom(CameraView& view, int delta);
void StartDrag(DragState& drag, Vector2i mousePosition);
void StopDrag(DragState& drag);
// While dragging, moves the centre by the cursor's travel since the last
// recorded position, halfSize.x / 300 view units per pixel.
void DragPan(DragState& drag, CameraView& view, Vector2i mousePosition);
