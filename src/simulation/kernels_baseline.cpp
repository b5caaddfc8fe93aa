// The baseline row of the kernel table: the loops of kernel_bodies.h built
// for the CPU the whole program is built for (on x86-64, SSE2; on aarch64,
// its own vector unit). It has no fast path of its own: every gravity frame
// takes the general path. This is the one path on every CPU but x86-64.
#define TARVENNIX_KERNEL_TARGET
#include "simulation/kernel_bodies.h"
#include "simulation/kernels.h"

extern const PhysicsKernels kBaselineKernels{
    KernelPath::Baseline, NextCandidateKernel, ApproximateRowKernel, PullHigherPlanetsKernel, nullptr,
    BoundsOfColumns};
