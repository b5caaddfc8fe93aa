// The AVX2 row of the kernel table, built on x86-64 only: the loops of
// auto_vectorized_kernels.h built for AVX2, and the fast path of gravity_fast_path.h
// built over the layer's AVX2 definitions (gravity_kernel_avx2.cpp).
#define TARVENNIX_KERNEL_TARGET __attribute__((target("avx2,fma")))
#include "simulation/auto_vectorized_kernels.h"
#include "simulation/kernel_table.h"

extern const PhysicsKernels kAvx2Kernels{KernelPath::Avx2,        NextCandidateKernel, ApproximateRowKernel,
                                         PullHigherPlanetsKernel, PullAllPairsAvx2,    ColumnBoundsAvx2};
// The same with one specialisation of the fast path left out (kernel_table.h).
extern const PhysicsKernels kAvx2ByConversionKernels{KernelPath::Avx2ByConversion, NextCandidateKernel,
                                                     ApproximateRowKernel,         PullHigherPlanetsKernel,
                                                     PullAllPairsAvx2ByConversion, ColumnBoundsAvx2};
extern const PhysicsKernels kAvx2NoOwnBlockKernels{KernelPath::Avx2NoOwnBlock, NextCandidateKernel,
                                                   ApproximateRowKernel,       PullHigherPlanetsKernel,
                                                   PullAllPairsAvx2NoOwnBlock, ColumnBoundsAvx2};
