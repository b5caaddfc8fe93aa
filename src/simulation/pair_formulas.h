#pragma once

#include <cmath>

#include "simulation/planet_table.h"

// The exact one-pair formulas: the merge test, the merge itself and the pull
// of one pair. Every pass that merges or pulls, fast or plain, takes its
// stored values from these, each evaluated as it stands: stored values in
// float, the arithmetic inside each formula in double, left to right.

// The merge test: true when r[k] + r[l] > distance. A distance that is not a
// number never merges. dx, dy receive the stored differences l - k.
inline bool PlanetsOverlap(const PlanetTable& table, int k, int l, float& dx, float& dy) {
  const Vector2f& a = table.planets[k].position;
  const Vector2f& b = table.planets[l].position;
  dx = b.x - a.x;
  dy = b.y - a.y;
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  return static_cast<double>(table.radii[k]) + table.radii[l] > distance;
}
// Merges slot l into slot k with the differences of the test, rebuilds k's
// disc, then removes l.
void MergePlanets(PlanetTable& table, int k, int l, float dx, float dy, float displayScale);
// The merge's formulas alone: slot k's velocity, mass, position and radius
// become those of the merged planet; l and every disc are left as they are.
void MergeIntoLower(PlanetTable& table, int k, int l, float dx, float dy);

// The accelerations of one pair, a in the lower slot and b in the higher,
// each stored in single precision: (ax, ay) on a towards b, (bx, by) on b
// towards a.
struct PairPull {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
};

// d = |b - a| stored as a float; ax = dx * A / d / d / d with A = m_b G,
// ay = A * dy / d / d / d, and with B = -G m_a the same for b, each evaluated
// left to right in double. False for a pair whose pull must not be applied:
// at distance 0 (0 / 0), or so close that a pull is not finite. Such a pair
// overlaps, and the next merge pass fuses it.
// Inline, like the merge test, so that the plain pair loops take them as
// plainly as they are written, with no call per pair.
inline bool ComputePairPull(float xa, float ya, float ma, float xb, float yb, float mb, double G,
                            PairPull& pull) {
  const float dx = xb - xa;
  const float dy = yb - ya;
  const float d = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  const double A = mb * G;
  pull.ax = static_cast<float>(dx * A / d / d / d);
  pull.ay = static_cast<float>(A * dy / d / d / d);
  const double B = -G * ma;
  pull.bx = static_cast<float>(dx * B / d / d / d);
  pull.by = static_cast<float>(B * dy / d / d / d);
  return d != 0.0f && std::isfinite(pull.ax) && std::isfinite(pull.ay) && std::isfinite(pull.bx) &&
         std::isfinite(pull.by);
}
