#pragma once

#include "simulation/planet_table.h"

// One semi-implicit Euler step of length FrameTime, read through each planet's
// window: GravityPass changes every velocity by the pull of every other live
// planet (positions unchanged), then MovePass advances every position by the
// new velocity and places the disc there.
void GravityPass(PlanetTable& table, const RunSettings& settings);
void MovePass(PlanetTable& table);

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
