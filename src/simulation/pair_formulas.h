#pragma once

#include "simulation/planet_table.h"

// The exact one-pair formulas: the merge test, the merge itself and the pull
// of one pair. Every pass that merges or pulls, fast or plain, takes its
// stored values from these, each evaluated as it stands: stored values in
// float, the arithmetic inside each formula in double, left to right.

// The merge test: true when r[k] + r[l] > distance. A distance that is not a
// number never merges. dx, dy receive the stored differences l - k.
bool PlanetsOverlap(const PlanetTable& table, int k, int l, float& dx, float& dy);
// Merges slot l into slot k with the differences of the test, then removes l.
void MergePlanets(PlanetTable& table, int k, int l, float dx, float dy, float displayScale);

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
bool ComputePairPull(float xa, float ya, float ma, float xb, float yb, float mb, double G, PairPull& pull);
