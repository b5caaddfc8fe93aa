#pragma once

// The range proof: what a frame's columns must satisfy for the gravity
// pass's fast path, which rounds its shortcut pulls and velocity sums in
// ways that give the plain loop's floats only inside the ranges shown here.
// The gravity pass (gravity_pass.cpp) asks it once a frame; the kernels'
// columnBounds gather what it reads.

struct GravityColumns;

// What the range proof needs to know of a frame's columns 0 .. n - 1. The
// bounds are exact (minima and maxima of stored floats), so every way of
// gathering them gives the same proof; they mean something only while
// finite holds.
struct ColumnBounds {
  float xLow, xHigh, yLow, yHigh;
  float rLow, mLow;  // from FLT_MAX down
  float mHigh;       // from 0 up
  float smallest;    // the smallest |x| or |y| that is not zero; FLT_MAX if none
  float tLow;        // the smallest |t| that is not zero; FLT_MAX if none
  float tHigh;       // the largest |t|, from 0 up
  float vHigh;       // the largest |vx| or |vy|, from 0 up
  bool finite;       // every x, y, m, r, t, vx and vy is finite
};
// The bounds gathered one planet at a time (the kernel table's baseline
// columnBounds; the AVX2 row gathers them eight at a time), and the steps
// of that: the bounds before any planet, and one planet added.
ColumnBounds BoundsOfColumns(const GravityColumns& c, int n);
ColumnBounds StartBounds(const GravityColumns& c);
void AddToBounds(ColumnBounds& b, const GravityColumns& c, int i);

// What the range proof shows. proven: every pull of every pair that does
// not overlap is a normal float far from overflow, and every intermediate
// of the shortcut is a normal double, so that only NearHalfway can tell the
// shortcut from the divided value. Then every such pull that is not zero
// lies between low and high in magnitude.
struct PullRange {
  bool proven;
  double low, high;
};
PullRange ProvePullRange(const ColumnBounds& bounds, double G);
inline bool PullsStayInRange(const ColumnBounds& bounds, double G) {
  return ProvePullRange(bounds, G).proven;
}

// True, for a frame whose pull range is proven, when every sum t * a + v of
// a velocity chain through the pulls of pairs that do not overlap narrows to
// the same float by Dekker's split (RoundToFloat in wide_avx2.h)
// as by conversion: when no partial sum of n - 1 pulls can come near the
// largest float, and when every t * a that is not zero is at least 2^-101,
// so that t * a and v are whole multiples of 2^-149, the smallest float,
// and a sum below the normal floats is a float already. (A t of 0 leaves
// every v as it is, by either.)
bool ChainSumsNarrowBySplit(const ColumnBounds& bounds, const PullRange& range, int n);
