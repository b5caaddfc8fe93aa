// The AVX2 row of the kernel table, built on x86-64 only: the loops of
// kernel_bodies.h built for AVX2, and the hand-written fast path of
// gravity_kernel_avx2.cpp.
#define TARVENNIX_KERNEL_TARGET __attribute__((target("avx2,fma")))
#include "simulation/kernel_bodies.h"
#include "simulation/kernels.h"

extern const PhysicsKernels kAvx2Kernels{KernelPath::Avx2,        NextCandidateKernel, ApproximateRowKernel,
                                         PullHigherPlanetsKernel, PullAllPairsAvx2,    ColumnBoundsAvx2};
