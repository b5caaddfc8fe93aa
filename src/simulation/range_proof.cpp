#include "simulation/range_proof.h"

#include <cfloat>
#include <cmath>

#include "simulation/gravity_columns.h"

ColumnBounds StartBounds(const GravityColumns& c) {
  return {c.x[0], c.x[0], c.y[0], c.y[0], FLT_MAX, FLT_MAX, 0.0f, FLT_MAX, FLT_MAX, 0.0f, 0.0f, true};
}

void AddToBounds(ColumnBounds& b, const GravityColumns& c, int i) {
  b.finite = b.finite && std::isfinite(c.x[i]) && std::isfinite(c.y[i]) && std::isfinite(c.m[i]) &&
             std::isfinite(c.r[i]) && std::isfinite(c.t[i]) && std::isfinite(c.vx[i]) &&
             std::isfinite(c.vy[i]);
  b.xLow = std::fmin(b.xLow, c.x[i]);
  b.xHigh = std::fmax(b.xHigh, c.x[i]);
  b.yLow = std::fmin(b.yLow, c.y[i]);
  b.yHigh = std::fmax(b.yHigh, c.y[i]);
  b.rLow = std::fmin(b.rLow, c.r[i]);
  b.mLow = std::fmin(b.mLow, c.m[i]);
  b.mHigh = std::fmax(b.mHigh, c.m[i]);
  if (c.x[i] != 0.0f) b.smallest = std::fmin(b.smallest, std::fabs(c.x[i]));
  if (c.y[i] != 0.0f) b.smallest = std::fmin(b.smallest, std::fabs(c.y[i]));
  if (c.t[i] != 0.0f) b.tLow = std::fmin(b.tLow, std::fabs(c.t[i]));
  b.tHigh = std::fmax(b.tHigh, std::fabs(c.t[i]));
  b.vHigh = std::fmax(b.vHigh, std::fmax(std::fabs(c.vx[i]), std::fabs(c.vy[i])));
}

ColumnBounds BoundsOfColumns(const GravityColumns& c, int n) {
  ColumnBounds b = StartBounds(c);
  for (int i = 0; i < n; ++i) AddToBounds(b, c, i);
  return b;
}

PullRange ProvePullRange(const ColumnBounds& b, double G) {
  constexpr PullRange kRefused{false, 0.0, 0.0};
  if (!(G > 0.0 && G <= FLT_MAX)) return kRefused;
  if (!b.finite || !(b.rLow >= 0x1p-30f) || !(b.mLow > 0.0f)) return kRefused;
  const float xLow = b.xLow, xHigh = b.xHigh, yLow = b.yLow, yHigh = b.yHigh;
  const float rLow = b.rLow, mLow = b.mLow, mHigh = b.mHigh, smallest = b.smallest;
  // A pair that does not overlap is at least r_i + r_j >= 2 rLow apart, and
  // at most the box's width plus its height.
  const double nearest = 2.0 * rLow * (1.0 - 0x1p-20);
  const double span = (static_cast<double>(xHigh) - xLow) + (static_cast<double>(yHigh) - yLow);
  if (!(span <= 0x1p60)) return kRefused;
  const double farthest = span * (1.0 + 0x1p-20);
  // |pull| <= G m / d^2: far below the largest float.
  const double high = G * mHigh / (nearest * nearest);
  if (!(high <= 0x1p100)) return kRefused;
  // A coordinate difference that is not zero is at least one step of the
  // smaller coordinate, and a step of a float is more than 2^-24 of it; so
  // a pull that is not zero is at least that times G m / d^3: far above the
  // smallest normal float. With every planet in one place there is no pair
  // that does not overlap.
  // The bounds handed on allow for the roundings of the pull and of the
  // bounds themselves.
  if (!(farthest > 0.0)) return {true, high, high * (1.0 + 0x1p-20)};
  const double step = smallest * 0x1p-24;
  const double low = step * G * mLow / (farthest * farthest * farthest);
  if (!(low >= 0x1p-100)) return kRefused;
  return {true, low * (1.0 - 0x1p-20), high * (1.0 + 0x1p-20)};
}

bool ChainSumsNarrowBySplit(const ColumnBounds& b, const PullRange& range, int n) {
  if (!range.proven) return false;
  // Each partial sum is at most |v| plus the n - 1 terms, each rounding
  // adding at most 2^-24 of it: (1 + 2^-24)^1000 < 1 + 2^-13.
  const double largest = (b.vHigh + static_cast<double>(n) * b.tHigh * range.high) * (1.0 + 0x1p-12);
  return largest <= 0x1p126 && static_cast<double>(b.tLow) * range.low >= 0x1p-101;
}
