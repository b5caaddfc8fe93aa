// The portable row of the kernel table, built for every processor: the
// baseline's loops, and the fast path of
// gravity_fast_path.h built over the layer's plain C++ definitions
// (gravity_kernel_portable.cpp).
#include "simulation/gravity_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kPortableKernels{KernelPath::Portable,   BaselineNextCandidate,
                                             BaselineApproximateRow, BaselinePullHigherPlanets,
                                             PullAllPairsPortable,   BoundsOfColumns};
// The same with a block's own step left out (kernel_table.h); the portable layer
// has no split to leave out.
extern const PhysicsKernels kPortableNoOwnBlockKernels{
    KernelPath::PortableNoOwnBlock, BaselineNextCandidate,          BaselineApproximateRow,
    BaselinePullHigherPlanets,      PullAllPairsPortableNoOwnBlock, BoundsOfColumns};
