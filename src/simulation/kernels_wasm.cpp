// The wasm SIMD row of the kernel table, built in the browser's edition
// only: the baseline's loops (built for wasm's SIMD, as the whole
// simulation is there), and the fast path of
// gravity_fast_path.h built over the layer's wasm definitions
// (gravity_kernel_wasm.cpp).
#include "simulation/gravity_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kWasmKernels{KernelPath::Wasm,       BaselineNextCandidate,
                                         BaselineApproximateRow, BaselinePullHigherPlanets,
                                         PullAllPairsWasm,       BoundsOfColumns};
// The same with a block's own step left out (kernel_table.h); the layer has no
// split to leave out.
extern const PhysicsKernels kWasmNoOwnBlockKernels{KernelPath::WasmNoOwnBlock, BaselineNextCandidate,
                                                   BaselineApproximateRow,     BaselinePullHigherPlanets,
                                                   PullAllPairsWasmNoOwnBlock, BoundsOfColumns};
