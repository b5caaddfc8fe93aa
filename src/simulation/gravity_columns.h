#pragma once

#include <cstdint>

#include "simulation/planet_table.h"

// The columns the gravity pass (gravity_pass.cpp), its kernels and the
// range proof work on.
// The gravity pass works on columns of floats gathered from the planet
// records; nothing in them survives from one pass to the next.
struct GravityColumns {
  static constexpr int kRowBlock = 8;
  // Columns past the last planet that the fast path reads ahead into.
  static constexpr int kPadding = 3;
  static constexpr int kSize = kMaxPlanets + kPadding;

  alignas(64) float x[kSize];
  alignas(64) float y[kSize];
  alignas(64) float m[kSize];
  alignas(64) float r[kSize];
  alignas(64) float t[kSize];  // FrameTime read through each planet's window
  alignas(64) float vx[kSize];
  alignas(64) float vy[kSize];
  alignas(64) double A[kSize];   // m * G, the numerator of every pull towards a planet
  alignas(64) double rd[kSize];  // r, widened

  // Pulls of one block of rows on the higher planets, column after column:
  // higherX[j][b] is the x pull of row b of the block on planet j, negated:
  // a float kept in double for the sums it goes into.
  alignas(64) double higherX[kMaxPlanets][kRowBlock];
  alignas(64) double higherY[kMaxPlanets][kRowBlock];
  // The same turned a vector of planets at a time, as wide as the fast
  // path's layer (kLanes, at most kTurnedLanes): for j a multiple of
  // kLanes, row b's pulls on planets j .. j + kLanes - 1 side by side from
  // turnedX[j * kRowBlock + b * kLanes] (gravity_fast_path.h's Turned).
  static constexpr int kTurnedLanes = 8;
  static constexpr int kTurnedSize = (kMaxPlanets + kTurnedLanes - 1) / kTurnedLanes * kTurnedLanes * kRowBlock;
  alignas(64) double turnedX[kTurnedSize];
  alignas(64) double turnedY[kTurnedSize];

  // Used by the general path only.
  alignas(64) float bx[kMaxPlanets];  // pulls on the higher planets of a row
  alignas(64) float by[kMaxPlanets];
  alignas(64) float ax[kRowBlock][kMaxPlanets];  // pulls on each row's own planet
  alignas(64) float ay[kRowBlock][kMaxPlanets];
  std::uint8_t skip[kRowBlock][kMaxPlanets];  // valid only in rows that skip
  bool rowSkips[kRowBlock];
  int skipped[kMaxPlanets];  // the higher planets that the current row leaves alone
  float keptVx[kMaxPlanets], keptVy[kMaxPlanets];
};
