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

  alignas(32) float x[kSize];
  alignas(32) float y[kSize];
  alignas(32) float m[kSize];
  alignas(32) float r[kSize];
  alignas(32) float t[kSize];  // FrameTime read through each planet's window
  alignas(32) float vx[kSize];
  alignas(32) float vy[kSize];
  alignas(32) double A[kSize];   // m * G, the numerator of every pull towards a planet
  alignas(32) double rd[kSize];  // r, widened

  // Pulls of one block of rows on the higher planets, column after column:
  // higherX[j][b] is the x pull of row b of the block on planet j, negated:
  // a float kept in double for the sums it goes into.
  alignas(32) double higherX[kMaxPlanets][kRowBlock];
  alignas(32) double higherY[kMaxPlanets][kRowBlock];
  // The same turned four planets at a time: turnedX[j / 4][b] holds row b's
  // pulls on planets j .. j + 3, for j a multiple of four.
  alignas(32) double turnedX[(kMaxPlanets + 3) / 4][kRowBlock][4];
  alignas(32) double turnedY[(kMaxPlanets + 3) / 4][kRowBlock][4];

  // Used by the general path only.
  alignas(32) float bx[kMaxPlanets];  // pulls on the higher planets of a row
  alignas(32) float by[kMaxPlanets];
  alignas(32) float ax[kRowBlock][kMaxPlanets];  // pulls on each row's own planet
  alignas(32) float ay[kRowBlock][kMaxPlanets];
  std::uint8_t skip[kRowBlock][kMaxPlanets];  // valid only in rows that skip
  bool rowSkips[kRowBlock];
  int skipped[kMaxPlanets];  // the higher planets that the current row leaves alone
  float keptVx[kMaxPlanets], keptVy[kMaxPlanets];
};
