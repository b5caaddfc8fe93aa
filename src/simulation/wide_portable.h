// The wide-vector layer in plain C++, for any processor the compiler
// targets: the definitions that gravity_fast_path.h is written over (it
// lists what every target defines), for kernels_portable.cpp. A quad
// is four doubles, a mask a quad whose lanes are all ones or all zeros, and
// every operation a loop over the four lanes with the operation the other
// targets' instructions make on each lane; the compiler vectorizes what the
// processor allows (wasm's 128-bit SIMD in the browser's edition).
//
// The shape this target takes: a pass of eight rows (two quads), as on
// AVX2, which the browser's engine runs faster than two passes of four;
// distances, pulls and sums narrow by the two conversions (exact for every
// value), so there is no split (kSplitRounds) and no row without it. MulAdd
// is a product and a sum: the same number, since every product it is given
// is exact. Masks are read and written through their bits (std::memcpy),
// never as doubles compared or added. Not a header to include anywhere else.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "simulation/gravity_paths.h"

#define TARVENNIX_WIDE_PORTABLE

namespace {
namespace wide_portable {

constexpr const char* kTarget = "portable";
constexpr int kLanes = 4;
constexpr int kPassVectors = 2;
constexpr bool kSplitRounds = false;
// A column's pulls go into the chains once the check is known, with no copy
// of the velocities kept.
constexpr bool kApplyBeforeCheck = false;
// The columns are turned four by four in the rectangle's last pass.
constexpr bool kTurnAfterPass = false;
// Twenty-four chains of the higher planets side by side.
constexpr int kHigherVectors = 6;

struct Quad {
  double v[4];
};
// The layer's vector of kLanes doubles, and its masks: a quad whose lanes are
// all ones or all zeros.
using Vector = Quad;
using Mask = Quad;
struct Floats {  // four floats
  float v[4];
};

inline std::uint64_t Bits(double a) {
  std::uint64_t b;
  std::memcpy(&b, &a, sizeof b);
  return b;
}
inline double FromBits(std::uint64_t b) {
  double a;
  std::memcpy(&a, &b, sizeof a);
  return a;
}

inline Quad Load(const double* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void Store(double* p, Quad a) {
  for (int k = 0; k < 4; ++k) p[k] = a.v[k];
}
inline Quad Broadcast(double a) { return {{a, a, a, a}}; }
inline Quad BroadcastLoad(const double* p) { return Broadcast(*p); }
inline Floats LoadFloats(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline Floats BroadcastFloat(const float* p) { return {{*p, *p, *p, *p}}; }
// The difference is taken in float, as the other targets' float lanes take it.
inline Quad WidenDifference(Floats a, Floats b) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = static_cast<double>(a.v[k] - b.v[k]);
  return r;
}
inline Quad LoadWidened(const float* p) {
  return {{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]),
           static_cast<double>(p[3])}};
}
inline void StoreNarrowed(float* p, Quad a) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<float>(a.v[k]);
}
inline Quad LaneIndices() { return {{0, 1, 2, 3}}; }

// r = f(a, b) lane by lane.
template <class F>
inline Quad EachLane(Quad a, Quad b, F f) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = f(a.v[k], b.v[k]);
  return r;
}
inline Quad Add(Quad a, Quad b) {
  return EachLane(a, b, [](double x, double y) { return x + y; });
}
inline Quad Sub(Quad a, Quad b) {
  return EachLane(a, b, [](double x, double y) { return x - y; });
}
inline Quad Mul(Quad a, Quad b) {
  return EachLane(a, b, [](double x, double y) { return x * y; });
}
inline Quad Div(Quad a, Quad b) {
  return EachLane(a, b, [](double x, double y) { return x / y; });
}
inline Quad Sqrt(Quad a) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = std::sqrt(a.v[k]);
  return r;
}
inline Quad MulAdd(Quad a, Quad b, Quad c) { return Add(Mul(a, b), c); }
inline Quad NegMulAdd(Quad a, Quad b, Quad c) { return Sub(c, Mul(a, b)); }
inline Quad Negate(Quad a) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = -a.v[k];
  return r;
}
inline Quad Greater(Quad a, Quad b) {
  return EachLane(a, b, [](double x, double y) { return FromBits(x > y ? ~std::uint64_t{0} : 0); });
}
inline Quad Or(Quad a, Quad b) {
  return EachLane(a, b, [](double x, double y) { return FromBits(Bits(x) | Bits(y)); });
}
inline Quad Select(Quad mask, Quad yes, Quad no) {
  Quad r;
  for (int k = 0; k < 4; ++k)
    r.v[k] = FromBits((Bits(mask.v[k]) & Bits(yes.v[k])) | (~Bits(mask.v[k]) & Bits(no.v[k])));
  return r;
}
// A bit per lane: its sign bit, as a movemask takes it.
inline unsigned LaneBits(Quad mask) {
  unsigned bits = 0;
  for (int k = 0; k < 4; ++k) bits |= static_cast<unsigned>(Bits(mask.v[k]) >> 63) << k;
  return bits;
}

inline Quad ConvertToFloat(Quad a) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = static_cast<double>(static_cast<float>(a.v[k]));
  return r;
}
inline Quad RoundToFloat(Quad a) { return ConvertToFloat(a); }
inline void RoundBothToFloat(Quad& a, Quad& b) {
  a = ConvertToFloat(a);
  b = ConvertToFloat(b);
}

// The 4 x 4 transpose: row b of the output takes lane b of each input.
inline void Transpose(const Quad (&in)[4], Quad (&out)[4]) {
  for (int b = 0; b < 4; ++b)
    for (int k = 0; k < 4; ++k) out[b].v[k] = in[k].v[b];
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
// the low 32 bits of each double, (bits - (halfway - window)) mod 2^29 with
// the bits below twice the window cleared, zero exactly where a pull is
// near; kept as a bit per row of the pass where one of the four is.
struct Near {
  unsigned rows;
};
inline unsigned NearOne(const Quad (&p)[kPassVectors]) {
  unsigned rows = 0;
  for (int h = 0; h < kPassVectors; ++h)
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t low = static_cast<std::uint32_t>(Bits(p[h].v[k]));
      const std::uint32_t v =
          (low + static_cast<std::uint32_t>(kFromHalfway)) & static_cast<std::uint32_t>(kHalfwayMask);
      rows |= static_cast<unsigned>(v == 0) << (4 * h + k);
    }
  return rows;
}
inline Near HalfwayCheck(const Quad (&ax)[kPassVectors], const Quad (&ay)[kPassVectors],
                         const Quad (&bx)[kPassVectors], const Quad (&by)[kPassVectors]) {
  return {NearOne(ax) | NearOne(ay) | NearOne(bx) | NearOne(by)};
}
// Whether a row is near or a lane of overlapping is set.
inline bool AnyNearOrSet(Near near, Quad overlapping) { return (near.rows | LaneBits(overlapping)) != 0; }
// The rows that are near, a bit each.
inline unsigned NearRows(Near near) { return near.rows; }

}  // namespace wide_portable
}  // namespace
