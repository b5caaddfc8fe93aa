// The portable row of the kernel table, built for every processor: the
// loops of kernel_bodies.h built as the baseline's are, and the fast path of
// gravity_fast_path.h built over the layer's plain C++ definitions
// (gravity_kernel_portable.cpp).
#define TARVENNIX_KERNEL_TARGET
#include "simulation/kernel_bodies.h"
#include "simulation/kernels.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kPortableKernels{KernelPath::Portable, NextCandidateKernel,
                                             ApproximateRowKernel, PullHigherPlanetsKernel,
                                             PullAllPairsPortable, BoundsOfColumns};
// The same with a block's own step left out (kernels.h); the portable layer
// has no split to leave out.
extern const PhysicsKernels kPortableNoOwnBlockKernels{
    KernelPath::PortableNoOwnBlock, NextCandidateKernel, ApproximateRowKernel, PullHigherPlanetsKernel,
    PullAllPairsPortableNoOwnBlock, BoundsOfColumns};
