#pragma once

// The one list of the kernel table's targets. Every target is the fast path
// (gravity_fast_path.h) built over one wide-vector layer; from the line of
// each below come its KernelPath values, their names, the declarations of
// its entry points (gravity_paths.h) and its rows of the table
// (kernel_table.cpp). The baseline row, which has no fast path, is the
// table's first and not in the list.
//
// TARGET(Name, name, where, runs, chosen, loops, bounds, split), slowest
// first (the processor takes the last row it can run that it may choose):
// - Name: the path KernelPath::Name, and the entry points the target's file
//   defines, PullAllPairsName and PullAllPairsNameNoOwnBlock (its block's
//   own pairs one at a time), and with split PullAllPairsNameByConversion
//   (every velocity sum narrowed by conversion);
// - name: the path's name for tarvennix-sim --kernels=, the test-only rows
//   named with -by-conversion and -no-own-block after it;
// - where: the builds that compile the target's file, X86 (x86-64, native
//   and MinGW), Arm64 (aarch64), WasmSimd (the browser's edition with
//   SIMD) or Everywhere;
// - runs: the check (kernel_table.cpp) that this processor can run it;
// - chosen: whether the processor may take it at start-up (false: only
//   tests and benchmarks give it to a workspace);
// - loops: whose row loops (the merge screen, the general path's two loops)
//   its rows take, Baseline's or Avx2's (kernel_table.h);
// - bounds: the range proof's bounds, BoundsOfColumns or ColumnBoundsAvx2;
// - split: Split where the layer's RoundToFloat is Dekker's split (its
//   kSplitRounds), which gives the by-conversion row, NoSplit otherwise.
//
// Adding a target:
// 1. its layer, src/simulation/wide_<name>.h, in a namespace wide_<name> of
//    its own, defining what gravity_fast_path.h lists;
// 2. its file, src/simulation/kernels_<name>.cpp: the layer, then
//    gravity_fast_path.h, and the entry points (kernels_sse2.cpp is the
//    shortest);
// 3. its line below, where it belongs in speed, and its runs check in
//    kernel_table.cpp if it needs one;
// 4. its file in the build: CMakeLists.txt (or src/editions/web/web.cmake)
//    under its where;
// 5. its layer in tests/simulation/wide_layer_test.cpp, and the rows' test
//    names in tests/mutations/run_mutations.sh (x86_rows or arm_rows).
// Every kernel test then runs its rows.
#define TARVENNIX_KERNEL_TARGETS(TARGET)                                                           \
  TARGET(Sse2, sse2, X86, Always, true, Baseline, BoundsOfColumns, NoSplit)                        \
  TARGET(Avx2, avx2, X86, HasAvx2, true, Avx2, ColumnBoundsAvx2, Split)                            \
  TARGET(Avx512, avx512, X86, HasAvx512, true, Avx2, ColumnBoundsAvx2, Split)                      \
  TARGET(Neon, neon, Arm64, Always, true, Baseline, BoundsOfColumns, NoSplit)                      \
  TARGET(Portable, portable, Everywhere, Always, kPortableChosen, Baseline, BoundsOfColumns, NoSplit) \
  TARGET(Wasm, wasm, WasmSimd, Always, true, Baseline, BoundsOfColumns, NoSplit)

// TARVENNIX_IN_<where>(...): its arguments in a build that compiles that
// target's file, nothing in any other. The build defines
// TARVENNIX_X86_KERNELS, TARVENNIX_ARM64_KERNELS or
// TARVENNIX_WASM_SIMD_KERNELS for the simulation's files.
#define TARVENNIX_IN_Everywhere(...) __VA_ARGS__
#if defined(TARVENNIX_X86_KERNELS)
#define TARVENNIX_IN_X86(...) __VA_ARGS__
#else
#define TARVENNIX_IN_X86(...)
#endif
#if defined(TARVENNIX_ARM64_KERNELS)
#define TARVENNIX_IN_Arm64(...) __VA_ARGS__
#else
#define TARVENNIX_IN_Arm64(...)
#endif
#if defined(TARVENNIX_WASM_SIMD_KERNELS)
#define TARVENNIX_IN_WasmSimd(...) __VA_ARGS__
#else
#define TARVENNIX_IN_WasmSimd(...)
#endif

// TARVENNIX_IF_<split>(...): its arguments for a target with the split.
#define TARVENNIX_IF_Split(...) __VA_ARGS__
#define TARVENNIX_IF_NoSplit(...)
