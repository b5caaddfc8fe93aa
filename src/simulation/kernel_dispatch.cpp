/*
 * Picks the AVX2 path during static initialization when the processor reports both AVX2 and FMA.
 * That choice stays in processorPath, so ForcePlainKernels(false) can restore it after activePath
 * was forced to plain.
 */
#include "simulation/kernel_dispatch.h"

namespace {

KernelPath ChooseAtStart() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? KernelPath::Avx2
                                                                         : KernelPath::Plain;
}

const KernelPath processorPath = ChooseAtStart();
KernelPath activePath = processorPath;

}  // namespace

KernelPath ActiveKernelPath() { return activePath; }
bool ProcessorHasAvx2() { return processorPath == KernelPath::Avx2; }
void ForcePlainKernels(bool plain) { activePath = plain ? KernelPath::Plain : processorPath; }
