// The wide-vector layer on x86-64 with AVX2 and FMA: the definitions that
// gravity_fast_path.h is written over (it lists what every target defines),
// for kernels_avx2.cpp, whose functions only the kernel table calls,
// on processors that have both.
//
// The shape this target takes: a pass of eight rows (two quads), since its
// sixteen registers of four doubles hold eight rows' chains and the
// pipeline's stages; distances and pulls narrow by Dekker's split, three
// arithmetic operations that take about half as long as the two
// conversions. Not a header to include anywhere else.
#pragma once

#include <immintrin.h>

#include "simulation/gravity_paths.h"

#define TARVENNIX_WIDE_AVX2 __attribute__((target("avx2,fma")))

namespace {
namespace wide_avx2 {

constexpr const char* kTarget = "avx2";
constexpr int kLanes = 4;
constexpr int kPassVectors = 2;
constexpr bool kSplitRounds = true;
constexpr bool kApplyBeforeCheck = true;
// The columns are turned four by four in the rectangle's last pass.
constexpr bool kTurnAfterPass = false;
constexpr int kHigherVectors = 6;

struct Quad {
  __m256d v;
};
// The layer's vector of kLanes doubles, and its masks: a quad whose lanes are
// all ones or all zeros.
using Vector = Quad;
using Mask = Quad;
struct Floats {  // four floats
  __m128 v;
};

TARVENNIX_WIDE_AVX2 inline Quad Load(const double* p) { return {_mm256_load_pd(p)}; }
TARVENNIX_WIDE_AVX2 inline void Store(double* p, Quad a) { _mm256_store_pd(p, a.v); }
TARVENNIX_WIDE_AVX2 inline Quad Broadcast(double a) { return {_mm256_set1_pd(a)}; }
TARVENNIX_WIDE_AVX2 inline Quad BroadcastLoad(const double* p) { return {_mm256_broadcast_sd(p)}; }
TARVENNIX_WIDE_AVX2 inline Floats LoadFloats(const float* p) { return {_mm_load_ps(p)}; }
TARVENNIX_WIDE_AVX2 inline Floats BroadcastFloat(const float* p) { return {_mm_broadcast_ss(p)}; }
TARVENNIX_WIDE_AVX2 inline Quad WidenDifference(Floats a, Floats b) {
  return {_mm256_cvtps_pd(_mm_sub_ps(a.v, b.v))};
}
TARVENNIX_WIDE_AVX2 inline Quad LoadWidened(const float* p) { return {_mm256_cvtps_pd(_mm_load_ps(p))}; }
TARVENNIX_WIDE_AVX2 inline void StoreNarrowed(float* p, Quad a) { _mm_store_ps(p, _mm256_cvtpd_ps(a.v)); }
TARVENNIX_WIDE_AVX2 inline Quad LaneIndices() { return {_mm256_set_pd(3, 2, 1, 0)}; }

TARVENNIX_WIDE_AVX2 inline Quad Add(Quad a, Quad b) { return {_mm256_add_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad Sub(Quad a, Quad b) { return {_mm256_sub_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad Mul(Quad a, Quad b) { return {_mm256_mul_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad Div(Quad a, Quad b) { return {_mm256_div_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad Sqrt(Quad a) { return {_mm256_sqrt_pd(a.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad MulAdd(Quad a, Quad b, Quad c) { return {_mm256_fmadd_pd(a.v, b.v, c.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad NegMulAdd(Quad a, Quad b, Quad c) { return {_mm256_fnmadd_pd(a.v, b.v, c.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad Negate(Quad a) { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }
TARVENNIX_WIDE_AVX2 inline Quad Greater(Quad a, Quad b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
TARVENNIX_WIDE_AVX2 inline Quad Or(Quad a, Quad b) { return {_mm256_or_pd(a.v, b.v)}; }
TARVENNIX_WIDE_AVX2 inline Quad Select(Quad mask, Quad yes, Quad no) {
  return {_mm256_blendv_pd(no.v, yes.v, mask.v)};
}
TARVENNIX_WIDE_AVX2 inline unsigned LaneBits(Quad mask) {
  return static_cast<unsigned>(_mm256_movemask_pd(mask.v));
}

TARVENNIX_WIDE_AVX2 inline Quad ConvertToFloat(Quad a) { return {_mm256_cvtps_pd(_mm256_cvtpd_ps(a.v))}; }
TARVENNIX_WIDE_AVX2 inline Quad RoundToFloat(Quad a) {
  const __m256d scaled = _mm256_mul_pd(a.v, _mm256_set1_pd(kSplitFactor));
  return {_mm256_sub_pd(scaled, _mm256_sub_pd(scaled, a.v))};
}
// Two chains' sums by the split, step by step side by side: each step of
// one waits on the one before it, and the other's fills the gap.
TARVENNIX_WIDE_AVX2 inline void RoundBothToFloat(Quad& a, Quad& b) {
  const __m256d split = _mm256_set1_pd(kSplitFactor);
  const __m256d scaledA = _mm256_mul_pd(a.v, split), scaledB = _mm256_mul_pd(b.v, split);
  const __m256d restA = _mm256_sub_pd(scaledA, a.v), restB = _mm256_sub_pd(scaledB, b.v);
  a.v = _mm256_sub_pd(scaledA, restA);
  b.v = _mm256_sub_pd(scaledB, restB);
}

// The standard 4 x 4 transpose: pairs of columns unpacked, then the halves of
// two such pairs put together. Its cross-half shuffles share a unit with the
// conversions between float and double, which the chains leave free on
// frames where they narrow by the split.
TARVENNIX_WIDE_AVX2 inline void Transpose(const Quad (&in)[4], Quad (&out)[4]) {
  const __m256d lo01 = _mm256_unpacklo_pd(in[0].v, in[1].v), hi01 = _mm256_unpackhi_pd(in[0].v, in[1].v);
  const __m256d lo23 = _mm256_unpacklo_pd(in[2].v, in[3].v), hi23 = _mm256_unpackhi_pd(in[2].v, in[3].v);
  out[0].v = _mm256_permute2f128_pd(lo01, lo23, 0x20);
  out[1].v = _mm256_permute2f128_pd(hi01, hi23, 0x20);
  out[2].v = _mm256_permute2f128_pd(lo01, lo23, 0x31);
  out[3].v = _mm256_permute2f128_pd(hi01, hi23, 0x31);
}

// The transpose of the four rows of four doubles at from[0 .. 3], stored row
// after row from rows: row b, at rows + 4 b, takes lane b of each.
TARVENNIX_WIDE_AVX2 inline void StoreTransposed(double* rows, const double* const (&from)[4]) {
  const Quad in[4] = {Load(from[0]), Load(from[1]), Load(from[2]), Load(from[3])};
  Quad out[4];
  Transpose(in, out);
  for (int b = 0; b < 4; ++b) Store(rows + 4 * b, out[b]);
}

// The halfway check of a pass's four pulls (gravity_fast_path.h's Near):
// for the low 32 bits of each double, (bits - (halfway - window)) mod 2^29
// with the bits below twice the window cleared, the least of the four pulls
// per row, zero exactly where one is near. The shuffle leaves the lanes in
// the row order 0, 1, 4, 5, 2, 3, 6, 7.
struct Near {
  __m256i v;
};
TARVENNIX_WIDE_AVX2 inline __m256i FromHalfway(const Quad (&p)[kPassVectors]) {
  const __m256i low = _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castpd_ps(p[0].v), _mm256_castpd_ps(p[1].v), _MM_SHUFFLE(2, 0, 2, 0)));
  return _mm256_and_si256(_mm256_add_epi32(low, _mm256_set1_epi32(kFromHalfway)),
                          _mm256_set1_epi32(kHalfwayMask));
}
TARVENNIX_WIDE_AVX2 inline Near HalfwayCheck(const Quad (&ax)[kPassVectors], const Quad (&ay)[kPassVectors],
                                        const Quad (&bx)[kPassVectors], const Quad (&by)[kPassVectors]) {
  return {_mm256_min_epu32(_mm256_min_epu32(FromHalfway(ax), FromHalfway(ay)),
                           _mm256_min_epu32(FromHalfway(bx), FromHalfway(by)))};
}
// Whether a row is near or a lane of overlapping (the rows' overlap masks
// or-ed across the pass's quads) is set: near - 1 has its sign bit set
// exactly where near is zero (near is below 2^29), as overlapping has where
// a pair overlaps.
TARVENNIX_WIDE_AVX2 inline bool AnyNearOrSet(Near near, Quad overlapping) {
  const __m256 signs = _mm256_or_ps(_mm256_castsi256_ps(_mm256_sub_epi32(near.v, _mm256_set1_epi32(1))),
                                    _mm256_castpd_ps(overlapping.v));
  return !_mm256_testz_ps(signs, signs);
}
// The rows that are near, a bit each: a bit per lane becomes a bit per row
// by swapping the middle two pairs of bits.
TARVENNIX_WIDE_AVX2 inline unsigned NearRows(Near near) {
  const unsigned lanes = static_cast<unsigned>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(near.v, _mm256_setzero_si256()))));
  return (lanes & 0xC3u) | (lanes & 0x0Cu) << 2 | (lanes & 0x30u) >> 2;
}

}  // namespace wide_avx2
}  // namespace
