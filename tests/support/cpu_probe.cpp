// What CPUID says of the processor this runs on (cpu_features.h), one word
// a line: x86, then each of avx, avx2, fma and avx512f it has, and avx512
// when it has the four parts of AVX-512 the AVX-512 rows use. The driver's
// tests run it under qemu-x86_64 beside tarvennix-sim, with each model.
#include <cstdio>

#include "support/cpu_features.h"

int main() {
  const CpuFeatures f = ReadCpuFeatures();
  if (f.x86) std::puts("x86");
  if (f.avx) std::puts("avx");
  if (f.avx2) std::puts("avx2");
  if (f.fma) std::puts("fma");
  if (f.avx512f) std::puts("avx512f");
  if (f.avx512) std::puts("avx512");
  return 0;
}
