// The NEON row of the kernel table, built on aarch64 only: the baseline's
// loops (built for the processor's own vector unit there), and the fast
// path of gravity_fast_path.h built over
// the layer's NEON definitions (gravity_kernel_neon.cpp).
#include "simulation/gravity_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kNeonKernels{KernelPath::Neon,       BaselineNextCandidate,
                                         BaselineApproximateRow, BaselinePullHigherPlanets,
                                         PullAllPairsNeon,       BoundsOfColumns};
// The same with a block's own step left out (kernel_table.h); NEON has no split
// to leave out.
extern const PhysicsKernels kNeonNoOwnBlockKernels{KernelPath::NeonNoOwnBlock, BaselineNextCandidate,
                                                   BaselineApproximateRow,     BaselinePullHigherPlanets,
                                                   PullAllPairsNeonNoOwnBlock, BoundsOfColumns};
