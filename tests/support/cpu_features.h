#pragma once

// What the processor a test runs on offers, read from CPUID itself (and,
// for the wide registers, from XCR0: whether the system saves them), apart
// from anything the kernel table asks: the tests check the table's choice
// against this.
struct CpuFeatures {
  bool x86 = false;  // read from CPUID; false on any other processor
  bool avx = false, avx2 = false, fma = false, avx512f = false;
  // AVX-512 F, DQ, BW and VL, with the system saving the opmask and zmm
  // registers: what the AVX-512 rows use.
  bool avx512 = false;
};

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>

inline CpuFeatures ReadCpuFeatures() {
  CpuFeatures f;
  f.x86 = true;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
  const bool osxsave = (c & (1u << 27)) != 0;
  unsigned long long xcr0 = 0;
  if (osxsave) {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    xcr0 = (static_cast<unsigned long long>(high) << 32) | low;
  }
  const bool ymm = (xcr0 & 0x6) == 0x6;    // the SSE and AVX states
  const bool zmm = (xcr0 & 0xe6) == 0xe6;  // and the three of AVX-512
  f.avx = ymm && (c & (1u << 28)) != 0;
  f.fma = f.avx && (c & (1u << 12)) != 0;
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    f.avx2 = f.avx && (b & (1u << 5)) != 0;
    f.avx512f = zmm && (b & (1u << 16)) != 0;
    constexpr unsigned kFDqBwVl = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);
    f.avx512 = zmm && (b & kFDqBwVl) == kFDqBwVl;
  }
  return f;
}
#else
inline CpuFeatures ReadCpuFeatures() { return {}; }
#endif
