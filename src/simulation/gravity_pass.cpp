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
  return {c.x[0], c.x[0], c.y[0], c.y[0], FLT_MAX, FLT_MAX, 0.0f, FLT_MAX, true};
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
}

ColumnBounds BoundsOfColumns(const GravityColumns& c, int n) {
  ColumnBounds b = StartBounds(c);
  for (int i = 0; i < n; ++i) AddToBounds(b, c, i);
  return b;
}

bool PullsStayInRange(const ColumnBounds& b, double G) {
  if (!(G > 0.0 && G <= FLT_MAX)) return false;
  if (!b.finite || !(b.rLow >= 0x1p-30f) || !(b.mLow > 0.0f)) return false;
  const float xLow = b.xLow, xHigh = b.xHigh, yLow = b.yLow, yHigh = b.yHigh;
  const float rLow = b.rLow, mLow = b.mLow, mHigh = b.mHigh, smallest = b.smallest;
  // A pair that does not overlap is at least r_i + r_j >= 2 rLow apart, and
  // at most the box's width plus its height.
  const double nearest = 2.0 * rLow * (1.0 - 0x1p-20);
  const double span = (static_cast<double>(xHigh) - xLow) + (static_cast<double>(yHigh) - yLow);
  if (!(span <= 0x1p60)) return false;
  const double farthest = span * (1.0 + 0x1p-20);
  // |pull| <= G m / d^2: far below the largest float.
  if (!(G * mHigh / (nearest * nearest) <= 0x1p100)) return false;
  // A coordinate difference that is not zero is at least one step of the
  // smaller coordinate, and a step of a float is more than 2^-24 of it; so
  // a pull that is not zero is at least that times G m / d^3: far above the
  // smallest normal float.
  const double step = smallest * 0x1p-24;
  return !(farthest > 0.0) || step * G * mLow / (farthest * farthest * farthest) >= 0x1p-100;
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
  if (kernels.pullAllPairs != nullptr && PullsStayInRange(kernels.columnBounds(c, n), G)) {
    kernels.pullAllPairs(c, n, G, false);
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
  if (!PullsStayInRange(kernels.columnBounds(c, n), G) || !kernels.pullAllPairs(c, n, G, true)) return false;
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
