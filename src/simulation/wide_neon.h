// The wide-vector layer on 64-bit ARM (Advanced SIMD, which every aarch64
// processor has): the definitions that gravity_fast_path.h is written over
// (it lists what every target defines), for kernels_neon.cpp. A quad
// is two registers of two doubles.
//
// The shape this target takes: passes of four rows (one quad), since eight
// rows' chains and the pipeline's stages in registers of two would not fit
// its thirty-two registers, and the loads and stores of the spills would
// outnumber the arithmetic; distances, pulls and sums narrow by the two
// conversions, which here take fewer instructions than Dekker's split and
// are exact for every value, so there is no split (kSplitRounds) and no
// row without it; the columns are turned after the last pass
// (kTurnAfterPass). The fused multiply-adds are fused as on AVX2, and only
// where gravity_fast_path.h shows the product exact. Not a header to include
// anywhere else.
#pragma once

#include <arm_neon.h>

#include "simulation/gravity_paths.h"

#define TARVENNIX_WIDE_NEON

namespace {
namespace wide_neon {

constexpr const char* kTarget = "neon";
constexpr int kLanes = 4;
constexpr int kPassVectors = 1;
constexpr bool kSplitRounds = false;
// Its multiply-adds overwrite their sum: a column's pulls go into the
// chains once the check is known, with no copy of the velocities kept.
constexpr bool kApplyBeforeCheck = false;
// The columns are turned after the last pass, in a loop of their own: the
// stores of four registers that turn them need four registers in a row,
// which the column loop, whose chains, pipeline and constants fill the
// thirty-two, only finds by way of the stack (llvm-mca and the counts in
// docs/performance.md).
constexpr bool kTurnAfterPass = true;
// Sixteen chains of the higher planets and their frame times in registers.
constexpr int kHigherVectors = 4;

struct Quad {
  float64x2_t lo, hi;
};
// The layer's vector of kLanes doubles, and its masks: a quad whose lanes are
// all ones or all zeros.
using Vector = Quad;
using Mask = Quad;
struct Floats {  // four floats
  float32x4_t v;
};

inline Quad Load(const double* p) { return {vld1q_f64(p), vld1q_f64(p + 2)}; }
inline void Store(double* p, Quad a) {
  vst1q_f64(p, a.lo);
  vst1q_f64(p + 2, a.hi);
}
inline Quad Broadcast(double a) { return {vdupq_n_f64(a), vdupq_n_f64(a)}; }
inline Quad BroadcastLoad(const double* p) {
  const float64x2_t v = vld1q_dup_f64(p);
  return {v, v};
}
inline Floats LoadFloats(const float* p) { return {vld1q_f32(p)}; }
inline Floats BroadcastFloat(const float* p) { return {vld1q_dup_f32(p)}; }
inline Quad Widen(float32x4_t v) { return {vcvt_f64_f32(vget_low_f32(v)), vcvt_high_f64_f32(v)}; }
inline Quad WidenDifference(Floats a, Floats b) { return Widen(vsubq_f32(a.v, b.v)); }
inline Quad LoadWidened(const float* p) { return Widen(vld1q_f32(p)); }
inline void StoreNarrowed(float* p, Quad a) { vst1q_f32(p, vcvt_high_f32_f64(vcvt_f32_f64(a.lo), a.hi)); }
inline Quad LaneIndices() {
  alignas(16) static const double kLanes[4] = {0, 1, 2, 3};
  return Load(kLanes);
}

inline Quad Add(Quad a, Quad b) { return {vaddq_f64(a.lo, b.lo), vaddq_f64(a.hi, b.hi)}; }
inline Quad Sub(Quad a, Quad b) { return {vsubq_f64(a.lo, b.lo), vsubq_f64(a.hi, b.hi)}; }
inline Quad Mul(Quad a, Quad b) { return {vmulq_f64(a.lo, b.lo), vmulq_f64(a.hi, b.hi)}; }
inline Quad Div(Quad a, Quad b) { return {vdivq_f64(a.lo, b.lo), vdivq_f64(a.hi, b.hi)}; }
inline Quad Sqrt(Quad a) { return {vsqrtq_f64(a.lo), vsqrtq_f64(a.hi)}; }
inline Quad MulAdd(Quad a, Quad b, Quad c) {
  return {vfmaq_f64(c.lo, a.lo, b.lo), vfmaq_f64(c.hi, a.hi, b.hi)};
}
inline Quad NegMulAdd(Quad a, Quad b, Quad c) {
  return {vfmsq_f64(c.lo, a.lo, b.lo), vfmsq_f64(c.hi, a.hi, b.hi)};
}
inline Quad Negate(Quad a) { return {vnegq_f64(a.lo), vnegq_f64(a.hi)}; }
inline Quad Greater(Quad a, Quad b) {
  return {vreinterpretq_f64_u64(vcgtq_f64(a.lo, b.lo)), vreinterpretq_f64_u64(vcgtq_f64(a.hi, b.hi))};
}
inline uint64x2_t Bits(float64x2_t v) { return vreinterpretq_u64_f64(v); }
inline Quad Or(Quad a, Quad b) {
  return {vreinterpretq_f64_u64(vorrq_u64(Bits(a.lo), Bits(b.lo))),
          vreinterpretq_f64_u64(vorrq_u64(Bits(a.hi), Bits(b.hi)))};
}
inline Quad Select(Quad mask, Quad yes, Quad no) {
  return {vbslq_f64(Bits(mask.lo), yes.lo, no.lo), vbslq_f64(Bits(mask.hi), yes.hi, no.hi)};
}
// NEON has no movemask: each lane's all-ones kept as its own bit, then added.
inline unsigned LaneBits(Quad mask) {
  const uint64x2_t low = vandq_u64(Bits(mask.lo), vcombine_u64(vcreate_u64(1), vcreate_u64(2)));
  const uint64x2_t high = vandq_u64(Bits(mask.hi), vcombine_u64(vcreate_u64(4), vcreate_u64(8)));
  return static_cast<unsigned>(vaddvq_u64(vorrq_u64(low, high)));
}

inline float64x2_t ConvertPair(float64x2_t v) { return vcvt_f64_f32(vcvt_f32_f64(v)); }
inline Quad ConvertToFloat(Quad a) { return {ConvertPair(a.lo), ConvertPair(a.hi)}; }
inline Quad RoundToFloat(Quad a) { return ConvertToFloat(a); }
inline void RoundBothToFloat(Quad& a, Quad& b) {
  a = ConvertToFloat(a);
  b = ConvertToFloat(b);
}

// The transpose of the four rows of four doubles at from[0 .. 3], stored row
// after row from rows: row b, at rows + 4 b, takes lane b of each. A store of four registers
// interleaves them lane by lane, so the first pairs of the four rows make
// rows 0 and 1 of the transpose, their second pairs rows 2 and 3; the rows
// are loaded straight into the registers of those stores.
inline void StoreTransposed(double* rows, const double* const (&from)[4]) {
  float64x2x4_t first, second;
  for (int k = 0; k < 4; ++k) first.val[k] = vld1q_f64(from[k]);
  vst4q_f64(rows, first);
  for (int k = 0; k < 4; ++k) second.val[k] = vld1q_f64(from[k] + 2);
  vst4q_f64(rows + 8, second);
}

// The halfway check of a pass's four pulls (gravity_fast_path.h's Near): for
// the low 32 bits of each double (the narrowing moves keep them, in row
// order), (bits - (halfway - window)) mod 2^29 with the bits below twice the
// window cleared is zero exactly where a pull is near; a test of those bits
// gives all ones where it is not, and the four pulls' tests anded, all ones
// in a row where none of them is near.
struct Near {
  uint32x4_t v;
};
inline uint32x4_t FarFromHalfway(const Quad (&p)[kPassVectors]) {
  const uint32x4_t low = vmovn_high_u64(vmovn_u64(Bits(p[0].lo)), Bits(p[0].hi));
  return vtstq_u32(vaddq_u32(low, vdupq_n_u32(static_cast<std::uint32_t>(kFromHalfway))),
                   vdupq_n_u32(static_cast<std::uint32_t>(kHalfwayMask)));
}
inline Near HalfwayCheck(const Quad (&ax)[kPassVectors], const Quad (&ay)[kPassVectors],
                         const Quad (&bx)[kPassVectors], const Quad (&by)[kPassVectors]) {
  return {vandq_u32(vandq_u32(FarFromHalfway(ax), FarFromHalfway(ay)),
                    vandq_u32(FarFromHalfway(bx), FarFromHalfway(by)))};
}
// Whether a row is near or a lane of overlapping is set: the far rows with
// the overlapping lanes taken out leave a lane at zero.
inline bool AnyNearOrSet(Near near, Quad overlapping) {
  const uint32x4_t clear =
      vbicq_u32(near.v, vreinterpretq_u32_u64(vorrq_u64(Bits(overlapping.lo), Bits(overlapping.hi))));
  return vminvq_u32(clear) == 0;
}
// The rows that are near, a bit each.
inline unsigned NearRows(Near near) {
  alignas(16) static const std::uint32_t kRowBits[4] = {1, 2, 4, 8};
  return vaddvq_u32(vbicq_u32(vld1q_u32(kRowBits), near.v));
}

}  // namespace wide_neon
}  // namespace
