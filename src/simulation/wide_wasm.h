// The wide-vector layer in the browser's edition (wasm's 128-bit SIMD, which
// the whole simulation is built for there): the definitions that
// gravity_fast_path.h is written over (it lists what every target defines),
// for kernels_wasm.cpp. A quad is two registers of two doubles; each
// f64x2 operation is the IEEE operation on each lane, as SSE2's are.
//
// The shape this target takes: a pass of eight rows (two quads), which the
// engine runs faster than two passes of four, though on x86-64 it maps
// these onto SSE's sixteen registers; distances, pulls and sums narrow by
// the two conversions (exact for every value), so there is no split
// (kSplitRounds) and no row without it. With no fused multiply-add, MulAdd
// is a product and a sum: the same number, since every product it is given
// is exact. Not a header to include anywhere else.
#pragma once

#include <wasm_simd128.h>

#include "simulation/gravity_paths.h"

#define TARVENNIX_WIDE_WASM

namespace {
namespace wide_wasm {

constexpr const char* kTarget = "wasm";
constexpr int kLanes = 4;
constexpr int kPassVectors = 2;
constexpr bool kSplitRounds = false;
// A column's pulls go into the chains once the check is known, with no copy
// of the velocities kept.
constexpr bool kApplyBeforeCheck = false;
// The columns are turned four by four in the rectangle's last pass.
constexpr bool kTurnAfterPass = false;
// Twenty-four chains of the higher planets side by side, their frame times read.
constexpr int kHigherVectors = 6;

struct Quad {
  v128_t lo, hi;
};
// The layer's vector of kLanes doubles, and its masks: a quad whose lanes are
// all ones or all zeros.
using Vector = Quad;
using Mask = Quad;
struct Floats {  // four floats
  v128_t v;
};

inline Quad Load(const double* p) { return {wasm_v128_load(p), wasm_v128_load(p + 2)}; }
inline void Store(double* p, Quad a) {
  wasm_v128_store(p, a.lo);
  wasm_v128_store(p + 2, a.hi);
}
inline Quad Broadcast(double a) { return {wasm_f64x2_splat(a), wasm_f64x2_splat(a)}; }
inline Quad BroadcastLoad(const double* p) {
  const v128_t v = wasm_v128_load64_splat(p);
  return {v, v};
}
inline Floats LoadFloats(const float* p) { return {wasm_v128_load(p)}; }
inline Floats BroadcastFloat(const float* p) { return {wasm_v128_load32_splat(p)}; }
inline Quad Widen(v128_t v) {
  return {wasm_f64x2_promote_low_f32x4(v),
          wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v, v, 2, 3, 2, 3))};
}
inline Quad WidenDifference(Floats a, Floats b) { return Widen(wasm_f32x4_sub(a.v, b.v)); }
inline Quad LoadWidened(const float* p) { return Widen(wasm_v128_load(p)); }
inline void StoreNarrowed(float* p, Quad a) {
  wasm_v128_store(
      p, wasm_i64x2_shuffle(wasm_f32x4_demote_f64x2_zero(a.lo), wasm_f32x4_demote_f64x2_zero(a.hi), 0, 2));
}
inline Quad LaneIndices() { return {wasm_f64x2_make(0, 1), wasm_f64x2_make(2, 3)}; }

inline Quad Add(Quad a, Quad b) { return {wasm_f64x2_add(a.lo, b.lo), wasm_f64x2_add(a.hi, b.hi)}; }
inline Quad Sub(Quad a, Quad b) { return {wasm_f64x2_sub(a.lo, b.lo), wasm_f64x2_sub(a.hi, b.hi)}; }
inline Quad Mul(Quad a, Quad b) { return {wasm_f64x2_mul(a.lo, b.lo), wasm_f64x2_mul(a.hi, b.hi)}; }
inline Quad Div(Quad a, Quad b) { return {wasm_f64x2_div(a.lo, b.lo), wasm_f64x2_div(a.hi, b.hi)}; }
inline Quad Sqrt(Quad a) { return {wasm_f64x2_sqrt(a.lo), wasm_f64x2_sqrt(a.hi)}; }
inline Quad MulAdd(Quad a, Quad b, Quad c) { return Add(Mul(a, b), c); }
inline Quad NegMulAdd(Quad a, Quad b, Quad c) { return Sub(c, Mul(a, b)); }
inline Quad Negate(Quad a) { return {wasm_f64x2_neg(a.lo), wasm_f64x2_neg(a.hi)}; }
inline Quad Greater(Quad a, Quad b) { return {wasm_f64x2_gt(a.lo, b.lo), wasm_f64x2_gt(a.hi, b.hi)}; }
inline Quad Or(Quad a, Quad b) { return {wasm_v128_or(a.lo, b.lo), wasm_v128_or(a.hi, b.hi)}; }
inline Quad Select(Quad mask, Quad yes, Quad no) {
  return {wasm_v128_bitselect(yes.lo, no.lo, mask.lo), wasm_v128_bitselect(yes.hi, no.hi, mask.hi)};
}
inline unsigned LaneBits(Quad mask) {
  return static_cast<unsigned>(wasm_i64x2_bitmask(mask.lo) | wasm_i64x2_bitmask(mask.hi) << 2);
}

inline v128_t ConvertPair(v128_t v) { return wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(v)); }
inline Quad ConvertToFloat(Quad a) { return {ConvertPair(a.lo), ConvertPair(a.hi)}; }
inline Quad RoundToFloat(Quad a) { return ConvertToFloat(a); }
inline void RoundBothToFloat(Quad& a, Quad& b) {
  a = ConvertToFloat(a);
  b = ConvertToFloat(b);
}

// The 4 x 4 transpose: row b of the output takes lane b of each input.
inline void Transpose(const Quad (&in)[4], Quad (&out)[4]) {
  out[0] = {wasm_i64x2_shuffle(in[0].lo, in[1].lo, 0, 2), wasm_i64x2_shuffle(in[2].lo, in[3].lo, 0, 2)};
  out[1] = {wasm_i64x2_shuffle(in[0].lo, in[1].lo, 1, 3), wasm_i64x2_shuffle(in[2].lo, in[3].lo, 1, 3)};
  out[2] = {wasm_i64x2_shuffle(in[0].hi, in[1].hi, 0, 2), wasm_i64x2_shuffle(in[2].hi, in[3].hi, 0, 2)};
  out[3] = {wasm_i64x2_shuffle(in[0].hi, in[1].hi, 1, 3), wasm_i64x2_shuffle(in[2].hi, in[3].hi, 1, 3)};
}

// The transpose of the four rows of four doubles at from[0 .. 3], stored row
// after row from rows: row b, at rows + 4 b, takes lane b of each.
inline void StoreTransposed(double* rows, const double* const (&from)[4]) {
  const Quad in[4] = {Load(from[0]), Load(from[1]), Load(from[2]), Load(from[3])};
  Quad out[4];
  Transpose(in, out);
  for (int b = 0; b < 4; ++b) Store(rows + 4 * b, out[b]);
}

// The halfway check of a pass's four pulls (gravity_fast_path.h's Near),
// four rows a vector: for the low 32 bits of each double (the shuffle keeps
// them, in row order), (bits - (halfway - window)) mod 2^29 with the bits
// below twice the window cleared, the least of the four pulls per row, zero
// exactly where one is near.
struct Near {
  v128_t v[kPassVectors];
};
inline v128_t FromHalfway(Quad p) {
  const v128_t low = wasm_i32x4_shuffle(p.lo, p.hi, 0, 2, 4, 6);
  return wasm_v128_and(wasm_i32x4_add(low, wasm_i32x4_splat(kFromHalfway)), wasm_i32x4_splat(kHalfwayMask));
}
inline Near HalfwayCheck(const Quad (&ax)[kPassVectors], const Quad (&ay)[kPassVectors],
                         const Quad (&bx)[kPassVectors], const Quad (&by)[kPassVectors]) {
  Near near;
  for (int h = 0; h < kPassVectors; ++h)
    near.v[h] = wasm_u32x4_min(wasm_u32x4_min(FromHalfway(ax[h]), FromHalfway(ay[h])),
                               wasm_u32x4_min(FromHalfway(bx[h]), FromHalfway(by[h])));
  return near;
}
// All ones in a row's lane where it is near.
inline v128_t IsNear(v128_t v) { return wasm_i32x4_eq(v, wasm_i32x4_splat(0)); }
// Whether a row is near or a lane of overlapping is set.
inline bool AnyNearOrSet(Near near, Quad overlapping) {
  v128_t set = wasm_v128_or(overlapping.lo, overlapping.hi);
  for (int h = 0; h < kPassVectors; ++h) set = wasm_v128_or(set, IsNear(near.v[h]));
  return wasm_v128_any_true(set);
}
// The rows that are near, a bit each.
inline unsigned NearRows(Near near) {
  unsigned rows = 0;
  for (int h = 0; h < kPassVectors; ++h)
    rows |= static_cast<unsigned>(wasm_i32x4_bitmask(IsNear(near.v[h]))) << 4 * h;
  return rows;
}

}  // namespace wide_wasm
}  // namespace
