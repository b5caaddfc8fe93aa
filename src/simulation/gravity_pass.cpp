#include "simulation/gravity_pass.h"

#include <cmath>
#include <cstdint>

// The pass gives every stored value exactly as the plain pair loop would
// (ReferenceGravityPass), but spends its time differently:
//
// - It works on columns of floats gathered from the records, so the compiler
//   can compute a whole row of pairs (i, j > i) in vector registers, with a
//   wide variant chosen at run time where the processor has AVX2.
// - The three divisions by d become one multiplication by 1 / d^3. That
//   result differs from the divided one by a few units in the last place of a
//   double, so it narrows to the same float unless it lies within 64
//   units of a point halfway between two floats, or outside the range of
//   normal floats. Those pairs, about one in a million, are computed again
//   exactly: a row that holds any is looked at again pair by pair.
// - A planet's velocity is a chain of single-precision sums in pair order:
//   first the pulls of the planets below it (applied row by row, all the
//   higher planets of a row at once), then those of the planets above it,
//   which only its own row holds. The second part of eight rows runs as
//   sixteen interleaved chains instead of one long one.

namespace {

constexpr int kRowBlock = 8;

// Working columns of one pass; nothing in them survives from one pass to the next.
struct GravityColumns {
  alignas(32) float x[kMaxPlanets];
  alignas(32) float y[kMaxPlanets];
  alignas(32) float m[kMaxPlanets];
  alignas(32) float t[kMaxPlanets];
  alignas(32) float vx[kMaxPlanets];
  alignas(32) float vy[kMaxPlanets];
  alignas(32) float bx[kMaxPlanets];  // pulls on the higher planets of a row
  alignas(32) float by[kMaxPlanets];
  alignas(32) float ax[kRowBlock][kMaxPlanets];  // pulls on each row's own planet
  alignas(32) float ay[kRowBlock][kMaxPlanets];
  std::uint8_t skip[kRowBlock][kMaxPlanets];  // valid only in rows that skip
  bool rowSkips[kRowBlock];
  int skipped[kMaxPlanets];  // the higher planets that the current row leaves alone
  float keptVx[kMaxPlanets], keptVy[kMaxPlanets];
};
GravityColumns columns;

// The row's pulls by the shortcut: dx * A * (1 / d^3) in place of
// dx * A / d / d / d, and so on, with d exactly as the pair loop stores it.
struct ShortcutPulls {
  double ax, ay, bx, by;
};
inline ShortcutPulls Shortcut(float xj, float yj, float mj, float xi, float yi, double B, double G) {
  const float dx = xj - xi;
  const float dy = yj - yi;
  const double dd =
      static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  const double A = mj * G;
  const double inverseCube = 1.0 / (dd * dd * dd);
  return {dx * A * inverseCube, A * dy * inverseCube, dx * B * inverseCube, B * dy * inverseCube};
}

// Nonzero when r may not narrow to the float that the divided value narrows
// to: the bits a float drops lie near a point halfway between two floats, or r
// is not a zero and not comfortably inside the normal floats (below twice the
// smallest, above the largest, infinite or not a number). A zero is exact
// either way: it comes from dx or dy being zero and keeps its sign through the
// divisions as through the product. Plain 64-bit integer arithmetic keeps the
// loop that uses it vectorizable.
inline std::uint64_t NearFloatBoundary(double r) {
  constexpr std::uint64_t kTwiceSmallest = 0x3820000000000000;  // 2^-125
  constexpr std::uint64_t kLargest = 0x47EFFFFFE0000000;        // the largest float
  const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, r);
  const std::uint64_t nearHalfway = ((bits - (0x10000000 - 64)) & 0x1FFFFFFF) < 128;
  const std::uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFF;
  const std::uint64_t outside = (magnitude - kTwiceSmallest > kLargest - kTwiceSmallest) & (magnitude != 0);
  return nearHalfway | outside;
}

inline std::uint64_t AnyNearFloatBoundary(const ShortcutPulls& p) {
  return NearFloatBoundary(p.ax) | NearFloatBoundary(p.ay) | NearFloatBoundary(p.bx) |
         NearFloatBoundary(p.by);
}

// The shortcut pulls of row i against j in [from, n), narrowed. True when any
// of them may differ from the divided one; the caller then finds which.
__attribute__((target_clones("avx2", "default"))) bool ApproximateRow(
    const float* __restrict x, const float* __restrict y, const float* __restrict m, int from, int n,
    float xi, float yi, double B, double G, float* __restrict ax, float* __restrict ay, float* __restrict bx,
    float* __restrict by) {
  std::uint64_t risky = 0;
  for (int j = from; j < n; ++j) {
    const ShortcutPulls p = Shortcut(x[j], y[j], m[j], xi, yi, B, G);
    ax[j] = static_cast<float>(p.ax);
    ay[j] = static_cast<float>(p.ay);
    bx[j] = static_cast<float>(p.bx);
    by[j] = static_cast<float>(p.by);
    risky |= AnyNearFloatBoundary(p);
  }
  return risky != 0;
}

// v_j := t_j * b_j + v_j for the higher planets of a row.
__attribute__((target_clones("avx2", "default"))) void PullHigherPlanets(const float* __restrict t,
                                                                         const float* __restrict bx,
                                                                         const float* __restrict by, int from,
                                                                         int n, float* __restrict vx,
                                                                         float* __restrict vy) {
  for (int j = from; j < n; ++j) {
    vy[j] = static_cast<float>(static_cast<double>(t[j]) * by[j] + vy[j]);
    vx[j] = static_cast<float>(static_cast<double>(t[j]) * bx[j] + vx[j]);
  }
}

// One row of pairs (i, j > i): the pulls, the exact redo of marked pairs, and
// the updates of the higher planets. The row's own chain is left for later.
void PullRow(int i, int n, int b, double G) {
  GravityColumns& c = columns;
  const double B = -G * c.m[i];
  const int from = i + 1;
  int skips = 0;
  if (ApproximateRow(c.x, c.y, c.m, from, n, c.x[i], c.y[i], B, G, c.ax[b], c.ay[b], c.bx, c.by)) {
    for (int j = from; j < n; ++j) {
      if (!AnyNearFloatBoundary(Shortcut(c.x[j], c.y[j], c.m[j], c.x[i], c.y[i], B, G))) continue;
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
  PullHigherPlanets(c.t, c.bx, c.by, from, n, c.vx, c.vy);
  for (int s = 0; s < skips; ++s) {  // a skipped pair changes neither velocity
    c.vx[c.skipped[s]] = c.keptVx[s];
    c.vy[c.skipped[s]] = c.keptVy[s];
  }
}

inline void Accumulate(float& v, double t, float a) { v = static_cast<float>(t * a + v); }

// The chains of rows first .. first + rows - 1: each row's planet takes the
// pulls of its row in order. Rows with a skipped pair go one at a time.
void RunChains(int first, int rows, int n) {
  GravityColumns& c = columns;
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

bool ComputePairPull(float xa, float ya, float ma, float xb, float yb, float mb, double G, PairPull& pull) {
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

void GravityPass(PlanetTable& table, const RunSettings& settings) {
  const int n = table.count;
  const double G = settings.G;
  GravityColumns& c = columns;
  for (int i = 0; i < n; ++i) {
    const MiniPlanet& p = table.planets[i];
    c.x[i] = p.position.x;
    c.y[i] = p.position.y;
    c.m[i] = p.mass;
    c.t[i] = p.window->FrameTime();
    c.vx[i] = p.vx;
    c.vy[i] = p.vy;
  }
  for (int first = 0; first < n; first += kRowBlock) {
    const int rows = first + kRowBlock <= n ? kRowBlock : n - first;
    for (int b = 0; b < rows; ++b) PullRow(first + b, n, b, G);
    RunChains(first, rows, n);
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
