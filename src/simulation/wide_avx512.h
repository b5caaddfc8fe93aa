// The wide-vector layer on x86-64 with AVX-512 (F, VL, DQ, BW): the
// definitions that gravity_fast_path.h is written over (it lists what every
// target defines), for kernels_avx512.cpp, whose functions only the kernel
// table calls, on processors that have them and whose system saves their
// registers.
//
// The shape this target takes: eight lanes, a pass of eight rows in one
// register, since the divider and the square root take a register of eight
// doubles at about the rate of one of four, and its thirty-two registers
// hold the pipeline's stages and the rows' chains; distances and pulls
// narrow by Dekker's split, as on AVX2 (the same three operations). Masks
// are the opmask registers: Greater gives one, Select blends by one,
// LaneBits is its bits, and the halfway check tests whole 64-bit lanes into
// one. The fused multiply-adds are fused as on AVX2, and only where
// gravity_fast_path.h shows the product exact. Not a header to include
// anywhere else.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "simulation/gravity_paths.h"

#define TARVENNIX_WIDE_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma")))

namespace {
namespace wide_avx512 {

constexpr const char* kTarget = "avx512";
constexpr int kLanes = 8;
constexpr int kPassVectors = 1;
constexpr bool kSplitRounds = true;
constexpr bool kApplyBeforeCheck = true;
// The columns are turned eight by eight in the rectangle's pass.
constexpr bool kTurnAfterPass = false;
// Eight chains of eight higher planets side by side (x and y: sixteen
// registers).
constexpr int kHigherVectors = 4;

struct Vector {
  __m512d v;
};
struct Floats {  // eight floats
  __m256 v;
};
// A bit per lane.
struct Mask {
  __mmask8 m;
};

TARVENNIX_WIDE_AVX512 inline Vector Load(const double* p) { return {_mm512_load_pd(p)}; }
TARVENNIX_WIDE_AVX512 inline void Store(double* p, Vector a) { _mm512_store_pd(p, a.v); }
TARVENNIX_WIDE_AVX512 inline Vector Broadcast(double a) { return {_mm512_set1_pd(a)}; }
TARVENNIX_WIDE_AVX512 inline Vector BroadcastLoad(const double* p) { return {_mm512_set1_pd(*p)}; }
TARVENNIX_WIDE_AVX512 inline Floats LoadFloats(const float* p) { return {_mm256_load_ps(p)}; }
TARVENNIX_WIDE_AVX512 inline Floats BroadcastFloat(const float* p) { return {_mm256_broadcast_ss(p)}; }
TARVENNIX_WIDE_AVX512 inline Vector WidenDifference(Floats a, Floats b) {
  return {_mm512_cvtps_pd(_mm256_sub_ps(a.v, b.v))};
}
TARVENNIX_WIDE_AVX512 inline Vector LoadWidened(const float* p) { return {_mm512_cvtps_pd(_mm256_load_ps(p))}; }
TARVENNIX_WIDE_AVX512 inline void StoreNarrowed(float* p, Vector a) { _mm256_store_ps(p, _mm512_cvtpd_ps(a.v)); }
TARVENNIX_WIDE_AVX512 inline Vector LaneIndices() { return {_mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0)}; }

TARVENNIX_WIDE_AVX512 inline Vector Add(Vector a, Vector b) { return {_mm512_add_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX512 inline Vector Sub(Vector a, Vector b) { return {_mm512_sub_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX512 inline Vector Mul(Vector a, Vector b) { return {_mm512_mul_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX512 inline Vector Div(Vector a, Vector b) { return {_mm512_div_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX512 inline Vector Sqrt(Vector a) { return {_mm512_sqrt_pd(a.v)}; }
TARVENNIX_WIDE_AVX512 inline Vector MulAdd(Vector a, Vector b, Vector c) {
  return {_mm512_fmadd_pd(a.v, b.v, c.v)};
}
TARVENNIX_WIDE_AVX512 inline Vector NegMulAdd(Vector a, Vector b, Vector c) {
  return {_mm512_fnmadd_pd(a.v, b.v, c.v)};
}
TARVENNIX_WIDE_AVX512 inline Vector Negate(Vector a) { return {_mm512_xor_pd(a.v, _mm512_set1_pd(-0.0))}; }
TARVENNIX_WIDE_AVX512 inline Mask Greater(Vector a, Vector b) {
  return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)};
}
TARVENNIX_WIDE_AVX512 inline Mask Or(Mask a, Mask b) { return {static_cast<__mmask8>(a.m | b.m)}; }
TARVENNIX_WIDE_AVX512 inline Vector Select(Mask mask, Vector yes, Vector no) {
  return {_mm512_mask_blend_pd(mask.m, no.v, yes.v)};
}
TARVENNIX_WIDE_AVX512 inline unsigned LaneBits(Mask mask) { return mask.m; }

TARVENNIX_WIDE_AVX512 inline Vector ConvertToFloat(Vector a) {
  return {_mm512_cvtps_pd(_mm512_cvtpd_ps(a.v))};
}
TARVENNIX_WIDE_AVX512 inline Vector RoundToFloat(Vector a) {
  const __m512d scaled = _mm512_mul_pd(a.v, _mm512_set1_pd(kSplitFactor));
  return {_mm512_sub_pd(scaled, _mm512_sub_pd(scaled, a.v))};
}
// Two chains' sums by the split, step by step side by side.
TARVENNIX_WIDE_AVX512 inline void RoundBothToFloat(Vector& a, Vector& b) {
  const __m512d split = _mm512_set1_pd(kSplitFactor);
  const __m512d scaledA = _mm512_mul_pd(a.v, split), scaledB = _mm512_mul_pd(b.v, split);
  const __m512d restA = _mm512_sub_pd(scaledA, a.v), restB = _mm512_sub_pd(scaledB, b.v);
  a.v = _mm512_sub_pd(scaledA, restA);
  b.v = _mm512_sub_pd(scaledB, restB);
}

// The 8 x 8 transpose: pairs of rows unpacked (within each 128-bit part),
// then the 128-bit parts of those pairs gathered twice, each gathering
// taking the even or the odd parts of two registers.
TARVENNIX_WIDE_AVX512 inline void Transpose(const Vector (&in)[8], Vector (&out)[8]) {
  __m512d t[8];
  for (int k = 0; k < 4; ++k) {
    t[2 * k] = _mm512_unpacklo_pd(in[2 * k].v, in[2 * k + 1].v);      // columns 0, 2, 4, 6 of rows 2k, 2k + 1
    t[2 * k + 1] = _mm512_unpackhi_pd(in[2 * k].v, in[2 * k + 1].v);  // columns 1, 3, 5, 7
  }
  // u[4 h + 2 e + o]: rows 4h .. 4h + 3, the columns 2e + o and 2e + o + 4.
  __m512d u[8];
  for (int h = 0; h < 2; ++h)
    for (int o = 0; o < 2; ++o) {
      u[4 * h + o] = _mm512_shuffle_f64x2(t[4 * h + o], t[4 * h + 2 + o], 0x88);
      u[4 * h + 2 + o] = _mm512_shuffle_f64x2(t[4 * h + o], t[4 * h + 2 + o], 0xDD);
    }
  // Column c = 2e + o (+ 4): the even parts of rows 0 .. 3 and 4 .. 7, or the odd.
  for (int e = 0; e < 2; ++e)
    for (int o = 0; o < 2; ++o) {
      out[2 * e + o].v = _mm512_shuffle_f64x2(u[2 * e + o], u[4 + 2 * e + o], 0x88);
      out[2 * e + o + 4].v = _mm512_shuffle_f64x2(u[2 * e + o], u[4 + 2 * e + o], 0xDD);
    }
}

// The transpose of the eight rows of eight doubles at from[0 .. 7], stored
// row after row from rows: row b, at rows + 8 b, takes lane b of each.
TARVENNIX_WIDE_AVX512 inline void StoreTransposed(double* rows, const double* const (&from)[8]) {
  Vector in[8];
  for (int k = 0; k < 8; ++k) in[k] = Load(from[k]);
  Vector out[8];
  Transpose(in, out);
  for (int b = 0; b < 8; ++b) Store(rows + 8 * b, out[b]);
}

// The halfway check of a pass's four pulls (gravity_fast_path.h's Near), on
// whole 64-bit lanes: (bits - (halfway - window)) with the bits of
// kHalfwayMask kept is zero exactly where a pull is near (the add's low 32
// bits are those of the 32-bit add, and the mask clears the rest), a bit
// per row where one of the four is.
struct Near {
  __mmask8 rows;
};
TARVENNIX_WIDE_AVX512 inline __mmask8 NearOne(const Vector (&p)[kPassVectors]) {
  const __m512i bits = _mm512_castpd_si512(p[0].v);
  const __m512i moved = _mm512_add_epi64(bits, _mm512_set1_epi64(kFromHalfway));
  return _mm512_testn_epi64_mask(moved, _mm512_set1_epi64(kHalfwayMask));
}
TARVENNIX_WIDE_AVX512 inline Near HalfwayCheck(const Vector (&ax)[kPassVectors], const Vector (&ay)[kPassVectors],
                                               const Vector (&bx)[kPassVectors], const Vector (&by)[kPassVectors]) {
  return {static_cast<__mmask8>(NearOne(ax) | NearOne(ay) | NearOne(bx) | NearOne(by))};
}
// Whether a row is near or a lane of overlapping is set.
TARVENNIX_WIDE_AVX512 inline bool AnyNearOrSet(Near near, Mask overlapping) {
  return (near.rows | overlapping.m) != 0;
}
// The rows that are near, a bit each.
TARVENNIX_WIDE_AVX512 inline unsigned NearRows(Near near) { return near.rows; }

}  // namespace wide_avx512
}  // namespace
