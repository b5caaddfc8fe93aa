#pragma once

// Which build of the physics kernels this process runs. The choice is made
// once, when the program starts, from what the processor can do; both builds
// give the same stored values bit for bit, so the choice is only about speed.
enum class KernelPath {
  Plain,  // x86-64 as every such processor has it (SSE2)
  Avx2,   // AVX2 and FMA
};

KernelPath ActiveKernelPath();
// True when the processor can run the AVX2 kernels at all.
bool ProcessorHasAvx2();
// For tests and benchmarks: run the plain kernels even where AVX2 is there
// (true), or go back to the processor's own choice (false).
void ForcePlainKernels(bool plain);

// The attribute that compiles one function for the AVX2 path. Code shared by
// both paths is written once as an always-inline body and wrapped twice.
#define TARVENNIX_AVX2 __attribute__((target("avx2,fma")))
#define TARVENNIX_INLINE inline __attribute__((always_inline))
