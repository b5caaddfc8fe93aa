// The NEON row of the kernel table, built on aarch64 only: the loops of
// kernel_bodies.h built for the processor's own vector unit (as the
// baseline's are there), and the fast path of gravity_fast_path.h built over
// the layer's NEON definitions (gravity_kernel_neon.cpp).
#define TARVENNIX_KERNEL_TARGET
#include "simulation/kernel_bodies.h"
#include "simulation/kernels.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kNeonKernels{KernelPath::Neon,        NextCandidateKernel, ApproximateRowKernel,
                                         PullHigherPlanetsKernel, PullAllPairsNeon,    BoundsOfColumns};
// The same with a block's own step left out (kernels.h); NEON has no split
// to leave out.
extern const PhysicsKernels kNeonNoOwnBlockKernels{KernelPath::NeonNoOwnBlock, NextCandidateKernel,
                                                   ApproximateRowKernel,       PullHigherPlanetsKernel,
                                                   PullAllPairsNeonNoOwnBlock, BoundsOfColumns};
