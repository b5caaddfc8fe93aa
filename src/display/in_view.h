#pragma once

#include <algorithm>
#include <cmath>

#include "display/frame.h"
#include "geometry/planet_disc.h"

// The rectangle beyond which a disc covers no pixel of the view, for a
// drawing area of width x height pixels. A disc wholly outside it is not
// handed to the driver at all: under a software renderer every disc costs
// about a microsecond, seen or not. The margin, eight pixels and 1 %, is far
// more than the rounding of the view's transform; a disc whose place is not
// a number fails no test and is drawn as before. Every edition's DrawFrame
// leaves out the same discs.
struct InView {
  float left, right, top, bottom;
  InView(const CameraView& view, unsigned width, unsigned height) {
    const float halfX = std::fabs(view.halfSize.x), halfY = std::fabs(view.halfSize.y);
    const float marginX = halfX * (0.01f + 16.0f / static_cast<float>(std::max(width, 1u)));
    const float marginY = halfY * (0.01f + 16.0f / static_cast<float>(std::max(height, 1u)));
    left = view.center.x - halfX - marginX;
    right = view.center.x + halfX + marginX;
    top = view.center.y - halfY - marginY;
    bottom = view.center.y + halfY + marginY;
  }
  bool Misses(const PlanetDisc& disc) const {
    const Vector2f at = disc.getPosition();
    const float r = disc.DrawnRadius();
    return at.x + r < left || at.x - r > right || at.y + r < top || at.y - r > bottom;
  }
};

// Moves the fan of every disc in view to its place, in slot order, into
// batch (its start and size in batch.first and batch.sizes); the count of
// fans, and of their vertices in total in vertexCount.
inline int GatherPlacedFans(const InView& seen, const PlanetTable& table, DiscBatch& batch,
                            int& vertexCount) {
  int fans = 0, used = 0;
  for (int i = 0; i < table.count; ++i) {
    const PlanetDisc& disc = table.discs[i];
    if (seen.Misses(disc)) continue;
    const int size = disc.PlacedFan(batch.vertices + used);
    if (size == 0) continue;
    batch.first[fans] = used;
    batch.sizes[fans] = size;
    used += size;
    ++fans;
  }
  vertexCount = used;
  return fans;
}
