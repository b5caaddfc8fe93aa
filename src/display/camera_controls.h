#pragma once

#include "display/frame.h"
#include "geometry/vector2.h"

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
