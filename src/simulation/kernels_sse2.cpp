// The SSE2 row of the kernel table, built on x86-64 only, the one a
// processor without AVX2 chooses: the baseline's loops (SSE2 is what the
// baseline is built for there), and the fast path of
// gravity_fast_path.h built over the layer's SSE2 definitions
// (gravity_kernel_sse2.cpp).
#include "simulation/gravity_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kSse2Kernels{KernelPath::Sse2,       BaselineNextCandidate,
                                         BaselineApproximateRow, BaselinePullHigherPlanets,
                                         PullAllPairsSse2,       BoundsOfColumns};
// The same with a block's own step left out (kernel_table.h); SSE2 has no split
// to leave out.
extern const PhysicsKernels kSse2NoOwnBlockKernels{KernelPath::Sse2NoOwnBlock, BaselineNextCandidate,
                                                   BaselineApproximateRow,     BaselinePullHigherPlanets,
                                                   PullAllPairsSse2NoOwnBlock, BoundsOfColumns};
