// The wide-vector layer on any x86-64 processor (SSE2, which every one has):
// the definitions that gravity_fast_path.h is written over (it lists what
// every target defines), for kernels_sse2.cpp, the fast path of an
// x86-64 processor without AVX2. A quad is two registers of two doubles.
//
// The shape this target takes: passes of four rows (one quad), since its
// sixteen registers hold no more; distances, pulls and sums narrow by the
// two conversions, exact for every value, in place of the split, whose
// two-operand arithmetic would need copies as well, so there is no split
// (kSplitRounds) and no row without it. With no fused multiply-add, MulAdd
// is a product and a sum: the same number, since every product it is given
// is exact. SSE2 has no unsigned minimum of 32-bit lanes: the halfway check
// compares each pull with zero and ors the four. Not a header to include
// anywhere else.
#pragma once

#include <emmintrin.h>

#include "simulation/gravity_paths.h"

#define TARVENNIX_WIDE_SSE2

namespace {
namespace wide_sse2 {

constexpr const char* kTarget = "sse2";
constexpr int kLanes = 4;
constexpr int kPassVectors = 1;
constexpr bool kSplitRounds = false;
// Its arithmetic overwrites an operand: a column's pulls go into the chains
// once the check is known, with no copy of the velocities kept.
constexpr bool kApplyBeforeCheck = false;
// Twelve chains of the higher planets in registers, their frame times read.
// The columns are turned four by four in the rectangle's last pass.
constexpr bool kTurnAfterPass = false;
constexpr int kHigherVectors = 3;

struct Quad {
  __m128d lo, hi;
};
// The layer's vector of kLanes doubles, and its masks: a quad whose lanes are
// all ones or all zeros.
using Vector = Quad;
using Mask = Quad;
struct Floats {  // four floats
  __m128 v;
};

inline Quad Load(const double* p) { return {_mm_load_pd(p), _mm_load_pd(p + 2)}; }
inline void Store(double* p, Quad a) {
  _mm_store_pd(p, a.lo);
  _mm_store_pd(p + 2, a.hi);
}
inline Quad Broadcast(double a) { return {_mm_set1_pd(a), _mm_set1_pd(a)}; }
inline Quad BroadcastLoad(const double* p) {
  const __m128d v = _mm_load1_pd(p);
  return {v, v};
}
inline Floats LoadFloats(const float* p) { return {_mm_load_ps(p)}; }
inline Floats BroadcastFloat(const float* p) { return {_mm_load1_ps(p)}; }
inline Quad Widen(__m128 v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
inline Quad WidenDifference(Floats a, Floats b) { return Widen(_mm_sub_ps(a.v, b.v)); }
inline Quad LoadWidened(const float* p) { return Widen(_mm_load_ps(p)); }
inline void StoreNarrowed(float* p, Quad a) {
  _mm_store_ps(p, _mm_movelh_ps(_mm_cvtpd_ps(a.lo), _mm_cvtpd_ps(a.hi)));
}
inline Quad LaneIndices() { return {_mm_set_pd(1, 0), _mm_set_pd(3, 2)}; }

inline Quad Add(Quad a, Quad b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
inline Quad Sub(Quad a, Quad b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
inline Quad Mul(Quad a, Quad b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
inline Quad Div(Quad a, Quad b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
inline Quad Sqrt(Quad a) { return {_mm_sqrt_pd(a.lo), _mm_sqrt_pd(a.hi)}; }
inline Quad MulAdd(Quad a, Quad b, Quad c) { return Add(Mul(a, b), c); }
inline Quad NegMulAdd(Quad a, Quad b, Quad c) { return Sub(c, Mul(a, b)); }
inline Quad Negate(Quad a) {
  const __m128d sign = _mm_set1_pd(-0.0);
  return {_mm_xor_pd(a.lo, sign), _mm_xor_pd(a.hi, sign)};
}
inline Quad Greater(Quad a, Quad b) { return {_mm_cmpgt_pd(a.lo, b.lo), _mm_cmpgt_pd(a.hi, b.hi)}; }
inline Quad Or(Quad a, Quad b) { return {_mm_or_pd(a.lo, b.lo), _mm_or_pd(a.hi, b.hi)}; }
inline __m128d Choose(__m128d mask, __m128d yes, __m128d no) {
  return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}
inline Quad Select(Quad mask, Quad yes, Quad no) {
  return {Choose(mask.lo, yes.lo, no.lo), Choose(mask.hi, yes.hi, no.hi)};
}
inline unsigned LaneBits(Quad mask) {
  return static_cast<unsigned>(_mm_movemask_pd(mask.lo) | _mm_movemask_pd(mask.hi) << 2);
}

inline __m128d ConvertPair(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
inline Quad ConvertToFloat(Quad a) { return {ConvertPair(a.lo), ConvertPair(a.hi)}; }
inline Quad RoundToFloat(Quad a) { return ConvertToFloat(a); }
inline void RoundBothToFloat(Quad& a, Quad& b) {
  a = ConvertToFloat(a);
  b = ConvertToFloat(b);
}

// The 4 x 4 transpose: row b of the output takes lane b of each input.
inline void Transpose(const Quad (&in)[4], Quad (&out)[4]) {
  out[0] = {_mm_unpacklo_pd(in[0].lo, in[1].lo), _mm_unpacklo_pd(in[2].lo, in[3].lo)};
  out[1] = {_mm_unpackhi_pd(in[0].lo, in[1].lo), _mm_unpackhi_pd(in[2].lo, in[3].lo)};
  out[2] = {_mm_unpacklo_pd(in[0].hi, in[1].hi), _mm_unpacklo_pd(in[2].hi, in[3].hi)};
  out[3] = {_mm_unpackhi_pd(in[0].hi, in[1].hi), _mm_unpackhi_pd(in[2].hi, in[3].hi)};
}

// The transpose of the four rows of four doubles at from[0 .. 3], stored row
// after row from rows: row b, at rows + 4 b, takes lane b of each.
inline void StoreTransposed(double* rows, const double* const (&from)[4]) {
  const Quad in[4] = {Load(from[0]), Load(from[1]), Load(from[2]), Load(from[3])};
  Quad out[4];
  Transpose(in, out);
  for (int b = 0; b < 4; ++b) Store(rows + 4 * b, out[b]);
}

// The halfway check of a pass's four pulls (gravity_fast_path.h's Near): for
// the low 32 bits of each double (the shuffle keeps them, in row order),
// (bits - (halfway - window)) mod 2^29 with the bits below twice the window
// cleared, zero exactly where a pull is near: all ones in a row where one of
// the four is.
struct Near {
  __m128i v;
};
inline __m128i NearOne(const Quad (&p)[kPassVectors]) {
  const __m128i low = _mm_castps_si128(
      _mm_shuffle_ps(_mm_castpd_ps(p[0].lo), _mm_castpd_ps(p[0].hi), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i v =
      _mm_and_si128(_mm_add_epi32(low, _mm_set1_epi32(kFromHalfway)), _mm_set1_epi32(kHalfwayMask));
  return _mm_cmpeq_epi32(v, _mm_setzero_si128());
}
inline Near HalfwayCheck(const Quad (&ax)[kPassVectors], const Quad (&ay)[kPassVectors],
                         const Quad (&bx)[kPassVectors], const Quad (&by)[kPassVectors]) {
  return {_mm_or_si128(_mm_or_si128(NearOne(ax), NearOne(ay)), _mm_or_si128(NearOne(bx), NearOne(by)))};
}
// Whether a row is near or a lane of overlapping is set.
inline bool AnyNearOrSet(Near near, Quad overlapping) {
  return (_mm_movemask_ps(_mm_castsi128_ps(near.v)) |
          _mm_movemask_pd(_mm_or_pd(overlapping.lo, overlapping.hi))) != 0;
}
// The rows that are near, a bit each.
inline unsigned NearRows(Near near) {
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(near.v)));
}

}  // namespace wide_sse2
}  // namespace
