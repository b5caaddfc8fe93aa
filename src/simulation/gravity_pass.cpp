#include "simulation/gravity_pass.h"

#include <cfloat>
#include <cmath>

#include "simulation/gravity_kernels.h"
#include "simulation/kernels.h"

// The pass gives every stored value exactly as the plain pair loop would
// (ReferenceGravityPass). It gathers the records into columns of floats and
// takes one of two paths:
//
// - The kernel path's fast path, where it has one (on x86-64 with AVX2,
//   gravity_kernel_avx2.cpp), for frames whose pulls PullsStayInRange shows
//   in advance to stay well inside the range of floats: nearly every frame
//   of a run.
// - The general path (gravity_kernel_general.cpp) for every other frame and
//   every processor.
//
// Then it hands each velocity back through SetVelocity.

namespace {

constexpr int kRowBlock = GravityColumns::kRowBlock;
GravityColumns columns;

}  // namespace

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

namespace {

// The table's values gathered into the columns, and the padding past them.
void Gather(const PlanetTable& table, double G, GravityColumns& c) {
  const int n = table.count;
  for (int i = 0; i < n; ++i) {
    const MiniPlanet& p = table.planets[i];
    c.x[i] = p.position.x;
    c.y[i] = p.position.y;
    c.m[i] = p.mass;
    c.r[i] = table.radii[i];
    c.t[i] = p.window->FrameTime();
    c.vx[i] = p.vx;
    c.vy[i] = p.vy;
    c.A[i] = p.mass * G;
    c.rd[i] = table.radii[i];
  }
  for (int i = n; i < n + GravityColumns::kPadding; ++i) {  // read ahead, never used
    c.x[i] = c.y[i] = 0.0f;
    c.A[i] = 0.0;
    c.rd[i] = std::nan("");
  }
}

// Whether the kernel path's fast path may take the frame, and whether its
// velocity sums may narrow by the split.
struct FastPath {
  bool runs = false;
  bool splitChains = false;
};
FastPath ProveFastPath(const PhysicsKernels& kernels, const GravityColumns& c, int n, double G) {
  if (kernels.pullAllPairs == nullptr) return {};
  const ColumnBounds bounds = kernels.columnBounds(c, n);
  const PullRange range = ProvePullRange(bounds, G);
  return {range.proven, ChainSumsNarrowBySplit(bounds, range, n)};
}

void HandBack(PlanetTable& table, const GravityColumns& c) {
  for (int i = 0; i < table.count; ++i) table.planets[i].SetVelocity(c.vx[i], c.vy[i]);
}

}  // namespace

void GravityPass(PlanetTable& table, const RunSettings& settings) {
  const int n = table.count;
  const double G = settings.G;
  GravityColumns& c = columns;
  Gather(table, G, c);
  const PhysicsKernels& kernels = Kernels();
  const FastPath fast = ProveFastPath(kernels, c, n, G);
  if (fast.runs) {
    kernels.pullAllPairs(c, n, G, false, fast.splitChains);
  } else {
    for (int first = 0; first < n; first += kRowBlock)
      PullBlock(c, first, first + kRowBlock <= n ? kRowBlock : n - first, n, G);
  }
  HandBack(table, c);
}

bool GravityPassIfNothingMerges(PlanetTable& table, const RunSettings& settings) {
  const int n = table.count;
  const double G = settings.G;
  GravityColumns& c = columns;
  const PhysicsKernels& kernels = Kernels();
  if (kernels.pullAllPairs == nullptr) return false;
  Gather(table, G, c);
  const FastPath fast = ProveFastPath(kernels, c, n, G);
  if (!fast.runs || !kernels.pullAllPairs(c, n, G, true, fast.splitChains)) return false;
  HandBack(table, c);
  return true;
}

void MovePass(PlanetTable& table) {
  for (int i = 0; i < table.count; ++i) {
    MiniPlanet& planet = table.planets[i];
    const double t = planet.window->FrameTime();
    planet.position.x = static_cast<float>(planet.position.x + t * planet.vx);
    planet.position.y = static_cast<float>(planet.position.y + t * planet.vy);
    table.discs[i].setPosition(planet.position);
  }
}
