#include "simulation/gravity_pass.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "simulation/gravity_columns.h"
#include "simulation/kernel_dispatch.h"

// The pass gives every stored value exactly as the plain pair loop would
// (ReferenceGravityPass), but spends its time differently. It gathers the
// records into columns of floats, then takes one of two paths:
//
// - The fast path (PullAllPairsAvx2, on processors with AVX2), for frames
//   whose pulls are shown in advance to stay well inside the range of floats
//   (PullsStayInRange) and in which no pair overlaps: nearly every frame.
// - The general path, below, for every other frame and every processor. It
//   makes the three divisions by d one multiplication by 1 / d^3 and checks
//   each result for nearness to a float rounding point and for leaving the
//   normal floats; a row that holds any such pair is looked at again pair by
//   pair. A planet's velocity is a chain of single-precision sums in pair
//   order: first the pulls of the planets below it (applied row by row, all
//   the higher planets of a row at once), then those of the planets above it,
//   which only its own row holds. The second part of eight rows runs as
//   sixteen interleaved chains instead of one long one.

namespace {

constexpr int kRowBlock = GravityColumns::kRowBlock;
GravityColumns columns;

// The shortcut pulls of row i against j in [from, n), narrowed. True when any
// of them may differ from the divided one; the caller then finds which.
TARVENNIX_INLINE bool ApproximateRowBody(const float* __restrict x, const float* __restrict y,
                                         const double* __restrict A, int from, int n, float xi, float yi,
                                         double B, float* __restrict ax, float* __restrict ay,
                                         float* __restrict bx, float* __restrict by) {
  std::uint64_t risky = 0;
  for (int j = from; j < n; ++j) {
    const ShortcutPulls p = Shortcut(x[j], y[j], A[j], xi, yi, B);
    ax[j] = static_cast<float>(p.ax);
    ay[j] = static_cast<float>(p.ay);
    bx[j] = static_cast<float>(p.bx);
    by[j] = static_cast<float>(p.by);
    risky |= AnyNearFloatBoundary(p);
  }
  return risky != 0;
}
bool ApproximateRowPlain(const float* x, const float* y, const double* A, int from, int n, float xi, float yi,
                         double B, float* ax, float* ay, float* bx, float* by) {
  return ApproximateRowBody(x, y, A, from, n, xi, yi, B, ax, ay, bx, by);
}
TARVENNIX_AVX2 bool ApproximateRowAvx2(const float* x, const float* y, const double* A, int from, int n,
                                       float xi, float yi, double B, float* ax, float* ay, float* bx,
                                       float* by) {
  return ApproximateRowBody(x, y, A, from, n, xi, yi, B, ax, ay, bx, by);
}

// v_j := t_j * b_j + v_j for the higher planets of a row.
TARVENNIX_INLINE void PullHigherPlanetsBody(const float* __restrict t, const float* __restrict bx,
                                            const float* __restrict by, int from, int n, float* __restrict vx,
                                            float* __restrict vy) {
  for (int j = from; j < n; ++j) {
    vy[j] = static_cast<float>(static_cast<double>(t[j]) * by[j] + vy[j]);
    vx[j] = static_cast<float>(static_cast<double>(t[j]) * bx[j] + vx[j]);
  }
}
void PullHigherPlanetsPlain(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                            float* vy) {
  PullHigherPlanetsBody(t, bx, by, from, n, vx, vy);
}
TARVENNIX_AVX2 void PullHigherPlanetsAvx2(const float* t, const float* bx, const float* by, int from, int n,
                                          float* vx, float* vy) {
  PullHigherPlanetsBody(t, bx, by, from, n, vx, vy);
}

// One row of pairs (i, j > i): the pulls, the exact redo of marked pairs, and
// the updates of the higher planets. The row's own chain is left for later.
void PullRow(GravityColumns& c, int i, int n, int b, double G) {
  const double B = -G * c.m[i];
  const int from = i + 1;
  int skips = 0;
  const bool avx2 = ActiveKernelPath() == KernelPath::Avx2;
  const bool risky =
      avx2 ? ApproximateRowAvx2(c.x, c.y, c.A, from, n, c.x[i], c.y[i], B, c.ax[b], c.ay[b], c.bx, c.by)
           : ApproximateRowPlain(c.x, c.y, c.A, from, n, c.x[i], c.y[i], B, c.ax[b], c.ay[b], c.bx, c.by);
  if (risky) {
    for (int j = from; j < n; ++j) {
      if (!AnyNearFloatBoundary(Shortcut(c.x[j], c.y[j], c.A[j], c.x[i], c.y[i], B))) continue;
      PairPull pull;
      if (ComputePairPull(c.x[i], c.y[i], c.m[i], c.x[j], c.y[j], c.m[j], G, pull)) {
        c.ax[b][j] = pull.ax;
        c.ay[b][j] = pull.ay;
        c.bx[j] = pull.bx;
        c.by[j] = pull.by;
      } else {
        c.skipped[skips++] = j;
      }
    }
  }
  c.rowSkips[b] = skips > 0;
  if (skips > 0) {
    for (int j = from; j < n; ++j) c.skip[b][j] = 0;
    for (int s = 0; s < skips; ++s) {
      const int j = c.skipped[s];
      c.skip[b][j] = 1;
      c.keptVx[s] = c.vx[j];
      c.keptVy[s] = c.vy[j];
    }
  }
  if (avx2) {
    PullHigherPlanetsAvx2(c.t, c.bx, c.by, from, n, c.vx, c.vy);
  } else {
    PullHigherPlanetsPlain(c.t, c.bx, c.by, from, n, c.vx, c.vy);
  }
  for (int s = 0; s < skips; ++s) {  // a skipped pair changes neither velocity
    c.vx[c.skipped[s]] = c.keptVx[s];
    c.vy[c.skipped[s]] = c.keptVy[s];
  }
}

inline void Accumulate(float& v, double t, float a) { v = static_cast<float>(t * a + v); }

// The chains of rows first .. first + rows - 1: each row's planet takes the
// pulls of its row in order. Rows with a skipped pair go one at a time.
void RunChains(GravityColumns& c, int first, int rows, int n) {
  bool together = rows == kRowBlock;
  for (int b = 0; b < rows; ++b) together = together && !c.rowSkips[b];
  if (!together) {
    for (int b = 0; b < rows; ++b) {
      const int i = first + b;
      const double t = c.t[i];
      float vx = c.vx[i], vy = c.vy[i];
      for (int j = i + 1; j < n; ++j) {
        if (c.rowSkips[b] && c.skip[b][j]) continue;
        Accumulate(vy, t, c.ay[b][j]);
        Accumulate(vx, t, c.ax[b][j]);
      }
      c.vx[i] = vx;
      c.vy[i] = vy;
    }
    return;
  }
  double t[kRowBlock];
  float vx[kRowBlock], vy[kRowBlock];
  for (int b = 0; b < kRowBlock; ++b) {
    const int i = first + b;
    t[b] = c.t[i];
    vx[b] = c.vx[i];
    vy[b] = c.vy[i];
    // The triangle where only the lower rows of the block have pairs.
    for (int j = i + 1; j < first + kRowBlock && j < n; ++j) {
      Accumulate(vy[b], t[b], c.ay[b][j]);
      Accumulate(vx[b], t[b], c.ax[b][j]);
    }
  }
  for (int j = first + kRowBlock; j < n; ++j) {
    for (int b = 0; b < kRowBlock; ++b) {
      Accumulate(vy[b], t[b], c.ay[b][j]);
      Accumulate(vx[b], t[b], c.ax[b][j]);
    }
  }
  for (int b = 0; b < kRowBlock; ++b) {
    c.vx[first + b] = vx[b];
    c.vy[first + b] = vy[b];
  }
}

}  // namespace

void PullBlock(GravityColumns& c, int first, int rows, int n, double G) {
  for (int b = 0; b < rows; ++b) PullRow(c, first + b, n, b, G);
  RunChains(c, first, rows, n);
}

bool PullsStayInRange(const GravityColumns& c, int n, double G) {
  if (!(G > 0.0 && G <= FLT_MAX)) return false;
  float xLow = c.x[0], xHigh = c.x[0], yLow = c.y[0], yHigh = c.y[0];
  float rLow = FLT_MAX, mLow = FLT_MAX, mHigh = 0.0f, smallest = FLT_MAX;
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    finite = finite && std::isfinite(c.x[i]) && std::isfinite(c.y[i]) && std::isfinite(c.m[i]) &&
             std::isfinite(c.r[i]) && std::isfinite(c.t[i]) && std::isfinite(c.vx[i]) &&
             std::isfinite(c.vy[i]);
    xLow = std::fmin(xLow, c.x[i]);
    xHigh = std::fmax(xHigh, c.x[i]);
    yLow = std::fmin(yLow, c.y[i]);
    yHigh = std::fmax(yHigh, c.y[i]);
    rLow = std::fmin(rLow, c.r[i]);
    mLow = std::fmin(mLow, c.m[i]);
    mHigh = std::fmax(mHigh, c.m[i]);
    if (c.x[i] != 0.0f) smallest = std::fmin(smallest, std::fabs(c.x[i]));
    if (c.y[i] != 0.0f) smallest = std::fmin(smallest, std::fabs(c.y[i]));
  }
  if (!finite || !(rLow >= 0x1p-30f) || !(mLow > 0.0f)) return false;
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

void GravityPass(PlanetTable& table, const RunSettings& settings) {
  const int n = table.count;
  const double G = settings.G;
  GravityColumns& c = columns;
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
  if (ActiveKernelPath() == KernelPath::Avx2 && PullsStayInRange(c, n, G)) {
    PullAllPairsAvx2(c, n, G);
  } else {
    for (int first = 0; first < n; first += kRowBlock)
      PullBlock(c, first, first + kRowBlock <= n ? kRowBlock : n - first, n, G);
  }
  for (int i = 0; i < n; ++i) table.planets[i].SetVelocity(c.vx[i], c.vy[i]);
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
