// The baseline row's loops (kernel_table.cpp makes the row): those of
// auto_vectorized_kernels.h built for the CPU the whole program is built for
// (on x86-64, SSE2; on aarch64, its own vector unit). The row has no fast
// path of its own: every gravity frame takes the general path. Its loops are
// the ones every row built for that same CPU shares (kernel_table.h's
// Baseline functions).
#define TARVENNIX_KERNEL_TARGET
#include "simulation/auto_vectorized_kernels.h"
#include "simulation/kernel_table.h"

int BaselineNextCandidate(const MergeColumns& c, int k, int from, int count) {
  return NextCandidateKernel(c, k, from, count);
}
bool BaselineApproximateRow(const float* x, const float* y, const double* A, int from, int n, float xi,
                            float yi, double B, float* ax, float* ay, float* bx, float* by) {
  return ApproximateRowKernel(x, y, A, from, n, xi, yi, B, ax, ay, bx, by);
}
void BaselinePullHigherPlanets(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                               float* vy) {
  PullHigherPlanetsKernel(t, bx, by, from, n, vx, vy);
}
