// The wasm SIMD row of the kernel table, built in the browser's edition
// only: the loops of kernel_bodies.h built as the baseline's are (for wasm's
// SIMD, as the whole simulation is there), and the fast path of
// gravity_fast_path.h built over the layer's wasm definitions
// (gravity_kernel_wasm.cpp).
#define TARVENNIX_KERNEL_TARGET
#include "simulation/kernel_bodies.h"
#include "simulation/kernels.h"
#include "simulation/range_proof.h"

extern const PhysicsKernels kWasmKernels{KernelPath::Wasm,        NextCandidateKernel, ApproximateRowKernel,
                                         PullHigherPlanetsKernel, PullAllPairsWasm,    BoundsOfColumns};
// The same with a block's own step left out (kernels.h); the layer has no
// split to leave out.
extern const PhysicsKernels kWasmNoOwnBlockKernels{KernelPath::WasmNoOwnBlock, NextCandidateKernel,
                                                   ApproximateRowKernel,       PullHigherPlanetsKernel,
                                                   PullAllPairsWasmNoOwnBlock, BoundsOfColumns};
