// The gravity pass's general path: the pulls of rows of pairs on columns of
// floats. Its two loops over a row, which the compiler vectorizes, come from
// the kernel row it is given (auto_vectorized_kernels.h, built once per instruction
// set); the rest is portable.
//
// What it computes. For the rows of a block, every pair (i, j > i): the four
// single-precision pulls, and each planet's velocity as the chain of
// single-precision sums t * a + v in the order of the plain pair loop: first
// the pulls of the planets below it (applied row by row, all the higher
// planets of a row at once), then those of the planets above it, which only
// its own row holds. The second part of eight rows runs as sixteen
// interleaved chains instead of one long one.
//
// Why it is exact. It makes the three divisions by d one multiplication by
// 1 / d^3, and checks every result for nearness to a point halfway between
// two floats and for leaving the normal floats (NearFloatBoundary): nothing
// is assumed about the frame. A row that holds any such pair is looked at
// again pair by pair, with the divided formula; a pair whose divided pull is
// not finite (at distance 0, or so close that a pull overflows) changes
// neither velocity, as in the plain loop.
//
// How it is tested. The same tests as the fast path
// (tests/simulation/fast_passes_test.cpp, gravity_kernel_test.cpp), each run
// on the baseline kernels, against the plain pair loops bit for bit; frames
// beyond the fast path's range proof exercise this path on AVX2 processors
// too.
#include <cstdint>

#include "simulation/gravity_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/pair_formulas.h"

namespace {

constexpr int kRowBlock = GravityColumns::kRowBlock;

// One row of pairs (i, j > i): the pulls, the exact redo of marked pairs, and
// the updates of the higher planets. The row's own chain is left for later.
void PullRow(const PhysicsKernels& kernels, GravityColumns& c, int i, int n, int b, double G) {
  const double B = -G * c.m[i];
  const int from = i + 1;
  int skips = 0;
  const bool risky =
      kernels.approximateRow(c.x, c.y, c.A, from, n, c.x[i], c.y[i], B, c.ax[b], c.ay[b], c.bx, c.by);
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
  kernels.pullHigherPlanets(c.t, c.bx, c.by, from, n, c.vx, c.vy);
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

void PullBlock(const PhysicsKernels& kernels, GravityColumns& c, int first, int rows, int n, double G) {
  for (int b = 0; b < rows; ++b) PullRow(kernels, c, first + b, n, b, G);
  RunChains(c, first, rows, n);
}
