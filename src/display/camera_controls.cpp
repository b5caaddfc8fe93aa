#include "display/camera_controls.h"

#include <cmath>

namespace {
// Half the client area's width at creation: at that width the picture
// follows the cursor exactly.
constexpr float kPanReference = WindowShell::kWidth / 2.0f;
}  // namespace

void WheelZoom(CameraView& view, int delta) {
  const float factor = static_cast<float>(delta / kZoomStepDivisor + 1.0);
  if (factor == 0.0f) return;
  const float x = view.halfSize.x / factor;
  const float y = view.halfSize.y / factor;
  // A step that would make the view infinitely large or nothing at all is
  // not taken: from there no other step could bring the picture back.
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0f || y == 0.0f) return;
  view.halfSize.x = x;
  view.halfSize.y = y;
}

void StartDrag(DragState& drag, Vector2i mousePosition) {
  drag.dragging = true;
  drag.lastX = static_cast<float>(mousePosition.x);
  drag.lastY = static_cast<float>(mousePosition.y);
}

void StopDrag(DragState& drag) { drag.dragging = false; }

void DragPan(DragState& drag, CameraView& view, Vector2i mousePosition) {
  if (!drag.dragging) return;
  const float mx = static_cast<float>(mousePosition.x);
  const float my = static_cast<float>(mousePosition.y);
  // Both components scale by the horizontal half-size (the two are equal).
  const float dx = (drag.lastX - mx) * view.halfSize.x / kPanReference;
  const float dy = (drag.lastY - my) * view.halfSize.x / kPanReference;
  view.center = Vector2f(view.center.x + dx, view.center.y + dy);
  drag.lastX = mx;
  drag.lastY = my;
}
