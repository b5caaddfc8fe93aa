// The kernels written once, built once per path. Each file of kernels
// (kernels_baseline.cpp, kernels_avx2.cpp) defines TARVENNIX_KERNEL_TARGET to
// its path's target attribute and includes this file, so the compiler builds
// and vectorizes the same loops for that path's instruction set. Everything
// here has internal linkage: each file gets its own copy, and no build of a
// loop can stand in for another at link time.
//
// Not a header to include anywhere else.
#pragma once

#ifndef TARVENNIX_KERNEL_TARGET
#error "a file of kernels defines TARVENNIX_KERNEL_TARGET before it includes auto_vectorized_kernels.h"
#endif

#include <cstdint>

#include "simulation/gravity_paths.h"
#include "simulation/merge_screen.h"

namespace {

constexpr int kScreenChunk = 32;
constexpr int kScreenPart = 8;

// The screen of one pair (k, l), with the float operations merge_screen.h
// gives: 1 when it might overlap.
TARVENNIX_KERNEL_TARGET inline int MightOverlap(const MergeColumns& c, int l, float xk, float yk, float rk) {
  const float dx = c.x[l] - xk;
  const float dy = c.y[l] - yk;
  const float q = dx * dx + dy * dy;
  const float s = rk + c.r[l];
  // Adding the tiny square passes every pair whose squared distance is below
  // it, and takes nothing away from the margin.
  return (s >= 0.0f) & (s * s * kScreenMargin + kTinySquare >= q);
}

// Whether any l in [from, to) might overlap k: a reduction the compiler
// vectorizes, since nearly every chunk holds none.
TARVENNIX_KERNEL_TARGET inline bool AnyMightOverlap(const MergeColumns& c, int from, int to, float xk,
                                                    float yk, float rk) {
  int any = 0;
  for (int l = from; l < to; ++l) any |= MightOverlap(c, l, xk, yk, rk);
  return any != 0;
}

// A chunk that holds a candidate is searched again eight slots a step, and
// only the eight that hold it one by one.
TARVENNIX_KERNEL_TARGET int NextCandidateKernel(const MergeColumns& c, int k, int from, int count) {
  const float xk = c.x[k], yk = c.y[k], rk = c.r[k];
  for (int start = from; start < count; start += kScreenChunk) {
    const int end = start + kScreenChunk < count ? start + kScreenChunk : count;
    if (!AnyMightOverlap(c, start, end, xk, yk, rk)) continue;
    for (int part = start; part < end; part += kScreenPart) {
      const int partEnd = part + kScreenPart < end ? part + kScreenPart : end;
      if (!AnyMightOverlap(c, part, partEnd, xk, yk, rk)) continue;
      for (int l = part; l < partEnd; ++l)
        if (MightOverlap(c, l, xk, yk, rk)) return l;
    }
  }
  return count;
}

TARVENNIX_KERNEL_TARGET bool ApproximateRowKernel(const float* __restrict x, const float* __restrict y,
                                                  const double* __restrict A, int from, int n, float xi,
                                                  float yi, double B, float* __restrict ax,
                                                  float* __restrict ay, float* __restrict bx,
                                                  float* __restrict by) {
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

TARVENNIX_KERNEL_TARGET void PullHigherPlanetsKernel(const float* __restrict t, const float* __restrict bx,
                                                     const float* __restrict by, int from, int n,
                                                     float* __restrict vx, float* __restrict vy) {
  for (int j = from; j < n; ++j) {
    vy[j] = static_cast<float>(static_cast<double>(t[j]) * by[j] + vy[j]);
    vx[j] = static_cast<float>(static_cast<double>(t[j]) * bx[j] + vx[j]);
  }
}

}  // namespace
