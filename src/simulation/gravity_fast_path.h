// The gravity pass's fast path, written once over the wide-vector layer and
// built once per target of the list (kernel_targets.h), by the target's
// file kernels_<target>.cpp (kernels_avx2.cpp, kernels_avx512.cpp,
// kernels_sse2.cpp, kernels_neon.cpp, kernels_wasm.cpp in the browser's
// edition, kernels_portable.cpp in plain C++ everywhere), each including
// its layer, wide_<target>.h, then this file: every pair's pull, and the
// velocity chains they feed, in vector registers.
//
// What it computes. For every pair (i, j > i) the four single-precision
// pulls ax, ay (on i) and bx, by (on j), and each planet's velocity as the
// chain of single-precision sums t * a + v in the order of the plain pair
// loop: first the pulls of the planets below it, row by row, then those of
// the planets above it, column by column.
//
// How. The rows are taken eight at a time, in passes of the layer's
// kPassVectors vectors of kLanes (one pass of eight: one vector of eight on
// AVX-512, two of four on AVX2, wasm and the portable layer; two passes of
// one four on SSE2 and NEON).
// Within a block, the pulls of the pairs among its own eight planets (a
// triangle of 28) are taken as a step of eight columns, like the rest, and
// then applied eight planets at a time, each planet's in pair order (one by
// one altogether in a last block of fewer than eight). The rest of the block
// is a rectangle, eight rows against every higher column: one step per column
// computes its eight pairs with the rows in the lanes, so the eight rows' own
// chains run side by side in registers. The pulls on the column planets are
// turned (4 x 4 transposes) four columns at a time, as they are made or, on
// NEON, once the last pass is done (kTurnAfterPass), so that each higher
// planet then takes the block's eight pulls in row order, kHigherVectors vectors
// at a time. A column's steps are spread over four steps
// of the loop (squares, square roots, division, pulls), so that the divider
// is fed with inputs that are ready; on AVX2 its pulls are applied before
// their check is known, and the rare column whose check is set applies the
// divided pulls again to the rows' velocities as they were
// (kApplyBeforeCheck; on the other targets they are applied after it).
//
// Why it is exact. Every value the plain loop stores is formed here from the
// same operands in the same order, with these differences, none of which can
// change a stored bit:
// - dx * dx + dy * dy and t * a + v are done with the layer's MulAdd, fused
//   on AVX2 and NEON, a product and a sum on the other targets. Both
//   products are exact in double (two floats), so fusing skips a rounding
//   that had nothing to round.
// - The pulls on the column planets are kept negated (-B = G m_i in place of
//   B), and their chains subtract them: t * (-b) + v and -(t * b) + v are
//   the same number.
// - The distance d and the shortcut pulls are narrowed to float by the
//   layer's RoundToFloat: on AVX2 Dekker's split (s = v (2^29 + 1), then
//   s - (s - v)), on the other targets the two conversions. The split gives the nearest
//   double with 24
//   significant bits, ties to even, which is the nearest float for every v
//   whose float is normal or zero, signs of zeros included. The range proof
//   keeps those values there. The chains' sums narrow by the split too on
//   frames where ChainSumsNarrowBySplit shows that no sum can come near the
//   largest float and that a sum below the normal floats is a float already,
//   until the first pair that overlaps (whose pull no proof bounds); from
//   that block on, and on every other frame, they narrow by conversion. (On
//   a target whose RoundToFloat is the conversion, kSplitRounds is false and
//   every chain narrows by conversion.)
// - dx * A / d / d / d becomes dx * (A * (1 / d^3)). The two differ by a few
//   units in the last place of a double, and they narrow to the same float
//   unless the shortcut lies near a halfway point between two floats. Every
//   column step checks its pulls for that (the layer's HalfwayCheck: the low
//   32 bits of each pull, an add and an and, a min and a compare) and divides again, pair by pair, the
//   pairs that are near. The pass runs only on frames where PullsStayInRange
//   has shown that no pull of a pair that does not overlap can overflow or
//   leave the normal floats, so for such a pair nearness to a halfway point
//   is the only way the two could differ.
// The same square root gives the merge test's distance, so the kernel also
// knows which pairs overlap. Those are not covered by the range proof (a
// merge pass can leave such a pair at any distance, even 0), so they are
// divided pair by pair as well; a pair whose divided pull is not finite
// sends its block to the general path, which leaves that pair alone as the
// plain loop does. Asked to stop at an overlap (stopAtOverlap), the kernel
// returns false at the first pair that overlaps instead: that is how a frame
// learns that it has something to merge (GravityPassIfNothingMerges).
//
// How it is tested. tests/simulation/gravity_kernel_test.cpp and
// fast_passes_test.cpp run every row of the kernel table against the plain
// pair loops, bit for bit: the baseline, this path on each target, and this
// path with the split (where the target has it) or a block's own step left
// out (kernel_table.h), natively, under Wine and under qemu for aarch64, so that each is reached
// on purpose and so is what takes its place: pairs worked out by hand, a
// chain step on a double rounding tie and a distance on a tie between two
// floats, each placed in every region of a block (the rows the lanes hold out
// of order among them); pairs found where the shortcut rounds the other way,
// there and in a last block of fewer than eight, for equal masses and
// unequal, each also mirrored across the diagonal so that the pull that
// rounds the other way is an x pull once and a y pull once; frames that fail
// the range proof, among them pulls below the normal floats; frames whose
// velocity sums the split could not narrow (a tiny frame time, a speed at the
// largest float, an overlapping pair's pull past it); overlapping and stacked
// pairs; merging frames; thousands of scattered and clustered planets over
// many frames.
//
// The layer. Each target's header (wide_avx2.h, wide_avx512.h, wide_sse2.h,
// wide_neon.h, wide_wasm.h, wide_portable.h) defines, in a namespace of its
// own (wide_<target>), with its target attribute TARVENNIX_WIDE_<TARGET>
// (the target's file names both to this file as TARVENNIX_WIDE_LAYER and
// TARVENNIX_WIDE, which every function here carries):
// - kLanes: the doubles of a vector (four, or eight on AVX-512); kPassVectors:
//   the vectors of a pass's rows; kSplitRounds: whether RoundToFloat is the
//   split (and so differs from ConvertToFloat for sums below the normal
//   floats); kApplyBeforeCheck: whether a column's pulls go into the chains
//   before its check is known (keeping the velocities as they were, for the
//   rare column whose check is set) or after; kTurnAfterPass: whether the
//   rectangle's columns are turned in a loop of their own after its last
//   pass, or in that pass kLanes by kLanes as they are made;
// - Vector, kLanes doubles, Floats, kLanes floats, and Mask (a vector whose
//   lanes are all ones or zeros, or a register of a bit per lane), with
//   loads and stores (aligned), broadcasts, Add, Sub, Mul, Div, Sqrt, MulAdd
//   (a * b + c, only ever called where a * b is exact), NegMulAdd (c - a * b,
//   the same), Negate, Greater (a Mask), Or, Select, LaneBits (a bit per
//   lane), ConvertToFloat and RoundToFloat (and RoundBothToFloat, two
//   chains' sums side by side), StoreTransposed (a kLanes x kLanes transpose
//   stored row after row);
// - kHigherVectors: the vectors of higher planets whose chains run side by side;
// - Near, HalfwayCheck of a pass's four pulls, with AnyNearOrSet and
//   NearRows (a bit per row of the pass).
// tests/simulation/wide_layer_test.cpp checks each of these on every layer.
// Not a header to include anywhere else.
#pragma once

#if !defined(TARVENNIX_WIDE) || !defined(TARVENNIX_WIDE_LAYER)
#error \
    "a fast path's file names its wide-vector layer (TARVENNIX_WIDE_LAYER, TARVENNIX_WIDE) before gravity_fast_path.h"
#endif

#include <type_traits>
#include <utility>

#include "simulation/gravity_paths.h"
#include "simulation/pair_formulas.h"

namespace {
namespace fast {

using namespace TARVENNIX_WIDE_LAYER;

constexpr int kRows = GravityColumns::kRowBlock;
constexpr int kPassRows = kLanes * kPassVectors;
constexpr int kPasses = kRows / kPassRows;
static_assert(kPasses * kPassRows == kRows);

// A quantity for the rows of a pass, in double.
struct Rows {
  Vector q[kPassVectors];
};
// A mask for the rows of a pass (all ones, or a bit, in a lane where it holds).
struct Masks {
  Mask q[kPassVectors];
};
// The turned pulls (GravityColumns::turnedX, turnedY) of row b on the
// kLanes planets from j, a multiple of kLanes, side by side.
inline double* Turned(double* turned, int j, int b) { return turned + j * kRows + b * kLanes; }
inline const double* Turned(const double* turned, int j, int b) { return turned + j * kRows + b * kLanes; }
static_assert(kLanes <= GravityColumns::kTurnedLanes && GravityColumns::kTurnedLanes % kLanes == 0);

// f(h) for each vector h of a pass, and a Rows of the results: written out
// for each h, with no loop, so that the compiler keeps each vector in
// registers from the start.
template <class F, int... kH>
TARVENNIX_WIDE inline Rows EachOf(F f, std::integer_sequence<int, kH...>) {
  return Rows{{f(std::integral_constant<int, kH>{})...}};
}
template <class F>
TARVENNIX_WIDE inline Rows Each(F f) {
  return EachOf(f, std::make_integer_sequence<int, kPassVectors>{});
}
template <class F, int... kH>
TARVENNIX_WIDE inline void ForEachOf(F f, std::integer_sequence<int, kH...>) {
  (f(std::integral_constant<int, kH>{}), ...);
}
template <class F>
TARVENNIX_WIDE inline void ForEach(F f) {
  ForEachOf(f, std::make_integer_sequence<int, kPassVectors>{});
}
// f(k) for k = 0 .. kCount - 1 while it returns true; whether it did for all.
template <class F, int... kK>
TARVENNIX_WIDE inline __attribute__((always_inline)) bool WhileEachOf(F f,
                                                                      std::integer_sequence<int, kK...>) {
  return (f(std::integral_constant<int, kK>{}) && ...);
}
template <int kCount, class F>
TARVENNIX_WIDE inline __attribute__((always_inline)) bool WhileEach(F f) {
  return WhileEachOf(f, std::make_integer_sequence<int, kCount>{});
}
TARVENNIX_WIDE inline Rows LoadRows(const float* p) {
  return Each([&](auto h) TARVENNIX_WIDE { return LoadWidened(p + kLanes * h); });
}
TARVENNIX_WIDE inline void StoreRows(float* p, const Rows& v) {
  ForEach([&](auto h) TARVENNIX_WIDE { StoreNarrowed(p + kLanes * h, v.q[h]); });
}
TARVENNIX_WIDE inline void StoreRows(double* p, const Rows& v) {
  ForEach([&](auto h) TARVENNIX_WIDE { Store(p + kLanes * h, v.q[h]); });
}
TARVENNIX_WIDE inline Rows LoadRows(const double* p) {
  return Each([&](auto h) TARVENNIX_WIDE { return Load(p + kLanes * h); });
}

// A velocity chain's sum t * a + v rounded to a float: by RoundToFloat on a
// frame for which ChainSumsNarrowBySplit holds (kSplitChains), by
// conversion otherwise.
template <bool kSplitChains>
TARVENNIX_WIDE inline Vector NarrowSum(Vector v) {
  if constexpr (kSplitChains) {
    return RoundToFloat(v);
  } else {
    return ConvertToFloat(v);
  }
}

static_assert((2 * kHalfwayWindow & (2 * kHalfwayWindow - 1)) == 0);

TARVENNIX_WIDE inline float Accumulate(float v, float t, float a) {
  return static_cast<float>(static_cast<double>(t) * a + v);
}

// The pairs among the rows first .. first + rows - 1 themselves, one by one.
// A pair that overlaps is outside the range proof and is divided; one whose
// divided pull is not finite is left alone, as the plain loop leaves it.
// With stopAtOverlap, a pair that overlaps stops the pass instead: false.
TARVENNIX_WIDE bool PullTriangle(GravityColumns& c, int first, int rows, double G, bool stopAtOverlap) {
  const int end = first + rows;
  for (int i = first; i < end; ++i) {
    const double B = -G * c.m[i];
    for (int j = i + 1; j < end; ++j) {
      const ShortcutPulls p = Shortcut(c.x[j], c.y[j], c.A[j], c.x[i], c.y[i], B);
      PairPull pull{static_cast<float>(p.ax), static_cast<float>(p.ay), static_cast<float>(p.bx),
                    static_cast<float>(p.by)};
      const bool overlaps = c.rd[i] + c.r[j] > p.distance;
      if (overlaps && stopAtOverlap) return false;
      if ((overlaps | NearHalfway(p.ax) | NearHalfway(p.ay) | NearHalfway(p.bx) | NearHalfway(p.by)) &&
          !ComputePairPull(c.x[i], c.y[i], c.m[i], c.x[j], c.y[j], c.m[j], G, pull))
        continue;
      c.vy[i] = Accumulate(c.vy[i], c.t[i], pull.ay);
      c.vx[i] = Accumulate(c.vx[i], c.t[i], pull.ax);
      c.vy[j] = Accumulate(c.vy[j], c.t[j], pull.by);
      c.vx[j] = Accumulate(c.vx[j], c.t[j], pull.bx);
    }
  }
  return true;
}

// The divided pulls of the rows first + b against column j for every b in
// rows (a bit per row of the pass), written over the shortcut's in out, the
// column's pulls negated: for the rows whose shortcut came near a halfway
// point or whose pair overlaps. False when one of them is not finite. Rare,
// and kept out of the loop that calls it (PullRectanglePass inlines all else).
__attribute__((noinline)) bool DividedRows(const GravityColumns& c, int first, int j, unsigned rows, double G,
                                           double (&out)[4][kPassRows]) {
  for (int b = 0; b < kPassRows; ++b) {
    if ((rows >> b & 1) == 0) continue;
    const int i = first + b;
    PairPull pull;
    if (!ComputePairPull(c.x[i], c.y[i], c.m[i], c.x[j], c.y[j], c.m[j], G, pull)) return false;
    out[0][b] = pull.ax;
    out[1][b] = pull.ay;
    out[2][b] = -pull.bx;
    out[3][b] = -pull.by;
  }
  return true;
}

// The rectangle's pulls on the kLanes planets from j (a multiple of
// kLanes), kept planet by planet in higherX, higherY, turned so that each
// row's pulls on them lie side by side (Turned), a kLanes x kLanes
// transpose for each kLanes rows of the block.
TARVENNIX_WIDE inline void TurnQuad(GravityColumns& c, int j) {
  for (int part = 0; part < kRows / kLanes; ++part) {
    const double* x[kLanes];
    const double* y[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      x[k] = c.higherX[j + k] + kLanes * part;
      y[k] = c.higherY[j + k] + kLanes * part;
    }
    StoreTransposed(Turned(c.turnedX, j, kLanes * part), x);
    StoreTransposed(Turned(c.turnedY, j, kLanes * part), y);
  }
}

// The squared distances of the rows to a column from their coordinate
// differences, the distances, and the merge test of each pair (all ones in
// a lane where it overlaps), with the rows' radii ri and the column's rj.
TARVENNIX_WIDE inline Rows SquaredDistances(const Rows& dx, const Rows& dy) {
  return Each([&](auto h) TARVENNIX_WIDE { return MulAdd(dy.q[h], dy.q[h], Mul(dx.q[h], dx.q[h])); });
}
TARVENNIX_WIDE inline Rows SquareRoots(const Rows& squares) {
  return Each([&](auto h) TARVENNIX_WIDE { return Sqrt(squares.q[h]); });
}
TARVENNIX_WIDE inline Masks Overlapping(const Rows& ri, Vector rj, const Rows& s) {
  Masks m;
  ForEach([&](auto h) TARVENNIX_WIDE { m.q[h] = Greater(Add(ri.q[h], rj), s.q[h]); });
  return m;
}
// A ring of four masks, one for each column of the pipeline's steps. Where
// a mask is a vector, in memory: the loop's registers are full, and the
// compiler allocates them best with the ring kept out of them.
template <class M>
struct VectorMaskRing {
  alignas(64) double lanes[4][kLanes] = {};
  TARVENNIX_WIDE void Put(int slot, M m) { Store(lanes[slot], m); }
  TARVENNIX_WIDE M Get(int slot) const { return Load(lanes[slot]); }
};
template <class M>
struct MaskRegisterRing {
  M masks[4] = {};
  TARVENNIX_WIDE void Put(int slot, M m) { masks[slot] = m; }
  TARVENNIX_WIDE M Get(int slot) const { return masks[slot]; }
};
using MaskRing =
    std::conditional_t<std::is_same_v<Mask, Vector>, VectorMaskRing<Mask>, MaskRegisterRing<Mask>>;
// The rows of those, a bit each.
TARVENNIX_WIDE inline unsigned RowBits(const Masks& lanes) {
  unsigned bits = 0;
  ForEach([&](auto h) TARVENNIX_WIDE { bits |= LaneBits(lanes.q[h]) << kLanes * h; });
  return bits;
}

// Rows first .. first + 7 against every column j in [from, n): the rows'
// own chains, and the pulls on the columns kept, negated, in higherX, higherY.
// kGeneralPath, with the rows' velocities untouched, when a pair at distance
// 0 (or so close that its pull is not finite) means the block must leave that
// pair alone; kOverlap, with stopAtOverlap, when a pair overlaps.
//
// kSplitChains: the rows' chains narrow by the split. A pair that overlaps
// has a pull that the proof of that does not bound; at the first one the
// step returns kNarrowByConversion, and the pass takes the block again, its
// rows' velocities as they were, and the rest of the frame, narrowing by
// conversion.
enum RectangleResult { kPulled, kGeneralPath, kOverlap, kNarrowByConversion };

// A stage of the pass below, always inlined into it: written as a function
// to be read on its own, compiled as part of the pass's loop.
#define TARVENNIX_STAGE TARVENNIX_WIDE inline __attribute__((always_inline))

// The rows of a pass, loaded once: their coordinates (the differences are
// taken and widened four by four, with no shuffle across them), radii and
// frame times, and -B = G m_i (the pulls on the columns are kept negated).
struct PassRows {
  Floats x[kPassVectors], y[kPassVectors];
  Rows r, t, minusB;
};
TARVENNIX_STAGE PassRows LoadPassRows(const GravityColumns& c, int rowsFirst, double G) {
  PassRows rows;
  ForEach([&](auto h) TARVENNIX_WIDE {
    rows.x[h] = LoadFloats(c.x + rowsFirst + kLanes * h);
    rows.y[h] = LoadFloats(c.y + rowsFirst + kLanes * h);
  });
  rows.r = LoadRows(c.r + rowsFirst);
  rows.t = LoadRows(c.t + rowsFirst);
  const Rows m = LoadRows(c.m + rowsFirst);
  const Vector plusG = Broadcast(G);
  rows.minusB = Each([&](auto h) TARVENNIX_WIDE { return Mul(plusG, m.q[h]); });
  return rows;
}

// The merge tests of the four columns in the pipeline, [column & 3]: in a
// block's own step, overlaps holds the rows whose pair overlaps, a bit
// each; in the rectangle, overlapping holds a set lane where the pair of a
// row in that lane of any vector of the pass does (which rows, the rare
// step that needs it works out again).
struct MergeTests {
  // Filled ahead of their use; set to zero only because the compiler cannot
  // follow that through the loop's copies.
  unsigned overlaps[4] = {};
  MaskRing overlapping;
};

// Stage 1: the squared distances of the rows to column j, its coordinate
// differences kept for stage 4.
TARVENNIX_STAGE Rows ColumnSquares(const GravityColumns& c, const PassRows& rows, int j,
                                   double (&differences)[2][kPassRows]) {
  const Floats xj = BroadcastFloat(c.x + j), yj = BroadcastFloat(c.y + j);
  const Rows dx = Each([&](auto h) TARVENNIX_WIDE { return WidenDifference(xj, rows.x[h]); });
  const Rows dy = Each([&](auto h) TARVENNIX_WIDE { return WidenDifference(yj, rows.y[h]); });
  StoreRows(differences[0], dx);
  StoreRows(differences[1], dy);
  return SquaredDistances(dx, dy);
}

// Stage 2: their square roots, and the merge test, kept in slot. c.rd of
// the padding columns past n is not a number, so they never count as
// overlapping.
template <bool kOwnBlock>
TARVENNIX_STAGE Rows ColumnRoots(const GravityColumns& c, const PassRows& rows, int j, int slot,
                                 const Rows& squared, MergeTests& tests) {
  const Rows s = SquareRoots(squared);
  const Masks overlap = Overlapping(rows.r, BroadcastLoad(c.rd + j), s);
  if constexpr (kOwnBlock) {
    tests.overlaps[slot] = RowBits(overlap);
  } else {
    Mask any = overlap.q[0];
    ForEach([&](auto h) TARVENNIX_WIDE {
      if constexpr (h > 0) any = Or(any, overlap.q[h]);
    });
    tests.overlapping.Put(slot, any);
  }
  return s;
}

// Stage 3: 1 / d^3 with d the distance stored as a float.
TARVENNIX_STAGE Rows InverseCubes(const Rows& s) {
  const Vector one = Broadcast(1.0);
  return Each([&](auto h) TARVENNIX_WIDE {
    const Vector d = RoundToFloat(s.q[h]);
    return Div(one, Mul(Mul(d, d), d));
  });
}

// A column's pulls with the rows of a pass, each rounded to a float: on the
// rows, and on the column, negated.
struct PassPulls {
  Rows rowX, rowY, columnX, columnY;
};
TARVENNIX_STAGE PassPulls LoadPulls(const double (&p)[4][kPassRows]) {
  return {LoadRows(p[0]), LoadRows(p[1]), LoadRows(p[2]), LoadRows(p[3])};
}
TARVENNIX_STAGE void StorePulls(double (&p)[4][kPassRows], const PassPulls& pulls) {
  StoreRows(p[0], pulls.rowX);
  StoreRows(p[1], pulls.rowY);
  StoreRows(p[2], pulls.columnX);
  StoreRows(p[3], pulls.columnY);
}
// The shortcut's pulls of a column, and their check for a pull near a
// halfway point between two floats.
struct CheckedPulls {
  PassPulls pulls;
  Near near;
};

// Stage 4: the shortcut's pulls of column j (its A, the coordinate
// differences dx, dy kept by stage 1, and 1 / d^3 from stage 3).
TARVENNIX_STAGE CheckedPulls ColumnPulls(Vector A, const PassRows& rows, const Rows& inverse, const Rows& dx,
                                         const Rows& dy) {
  // Each operation for every four of the pass before the next: the order
  // the registers are allocated best in.
  const Rows k = Each([&](auto h) TARVENNIX_WIDE { return Mul(A, inverse.q[h]); });  // A * (1 / d^3)
  const Rows ax = Each([&](auto h) TARVENNIX_WIDE { return Mul(dx.q[h], k.q[h]); });
  const Rows ay = Each([&](auto h) TARVENNIX_WIDE { return Mul(dy.q[h], k.q[h]); });
  const Rows pax = Each([&](auto h) TARVENNIX_WIDE { return RoundToFloat(ax.q[h]); });
  const Rows pay = Each([&](auto h) TARVENNIX_WIDE { return RoundToFloat(ay.q[h]); });
  const Rows kb = Each([&](auto h) TARVENNIX_WIDE { return Mul(rows.minusB.q[h], inverse.q[h]); });
  const Rows bx = Each([&](auto h) TARVENNIX_WIDE { return Mul(dx.q[h], kb.q[h]); });
  const Rows by = Each([&](auto h) TARVENNIX_WIDE { return Mul(dy.q[h], kb.q[h]); });
  const Rows pbx = Each([&](auto h) TARVENNIX_WIDE { return RoundToFloat(bx.q[h]); });
  const Rows pby = Each([&](auto h) TARVENNIX_WIDE { return RoundToFloat(by.q[h]); });
  return {{pax, pay, pbx, pby}, HalfwayCheck(ax.q, ay.q, bx.q, by.q)};
}

// The rare step of a column whose check is set: the divided pulls of the
// rows nearRows and overlapRows (a bit each) over the shortcut's, in pulls;
// kPulled, or what the pass returns instead. (A function of its own: with
// its lines in the step, GCC 12 kept the column's pulls in memory on NEON,
// which then executed 19 per cent more instructions a frame.)
template <bool kSplitChains>
TARVENNIX_STAGE RectangleResult DividePulls(const GravityColumns& c, int rowsFirst, int j, unsigned nearRows,
                                            unsigned overlapRows, double G, bool stopAtOverlap,
                                            const PassPulls& shortcut, double (&pulls)[4][kPassRows]) {
  if (stopAtOverlap && overlapRows != 0) return kOverlap;
  if (kSplitChains && overlapRows != 0) return kNarrowByConversion;
  StorePulls(pulls, shortcut);
  if (!DividedRows(c, rowsFirst, j, nearRows | overlapRows, G, pulls)) return kGeneralPath;
  return kPulled;
}

// One pass: the rows first + pass * kPassRows onwards, kPassRows of them.
// The loop is pipelined by hand: each step takes the squared distances of
// column j + 3, the square roots of column j + 2, the division of column
// j + 1 and the pulls of column j, so the divider always has work whose
// inputs are ready. (Without it, or with two steps, every target executes
// fewer instructions and takes longer: on SSE2 1.6 and 1.25 times the time;
// docs/performance.md.)
// kOwnBlock: the columns are the block's own eight planets (from = first,
// n = first + 8), of which column b + 1 .. 7 pairs with row b. Then the pulls
// of those pairs are only kept, the rows' in own[column - first][x or y]
// and the columns' in higherX, higherY, for PullOwnBlock to apply in pair
// order; the other lanes (a planet with itself, and each pair a second time)
// are never looked at.
//
// Every function the pass calls but DividedRows is inlined into it
// (flatten): the stages above, the layer's operations, and the lambdas of
// Each and ForEach, so that its values stay in registers however the
// compiler's inlining limits would have it. (Left to them, GCC 12 leaves
// some out of line, differently on each target and after any change to
// this file: with these stages, and without flatten, AVX2 took 1.9 times
// as long; the portable layer took three times as long before it.)
template <bool kOwnBlock, bool kSplitChains, int pass>
TARVENNIX_WIDE __attribute__((flatten)) RectangleResult PullRectanglePass(GravityColumns& c, int first,
                                                                          int from, int n, double G,
                                                                          bool stopAtOverlap,
                                                                          double (*own)[2][kRows]) {
  const int rowsFirst = first + kPassRows * pass;
  // The values the stages return are not const: GCC 12 keeps a const local
  // that an inlined call's result is built in in memory, not in registers.
  PassRows rows = LoadPassRows(c, rowsFirst, G);
  Rows vx = LoadRows(c.vx + rowsFirst);
  Rows vy = LoadRows(c.vy + rowsFirst);
  MergeTests tests;
  // The coordinate differences of a column, kept for the three steps between
  // its squares and its pulls.
  alignas(64) double differences[4][2][kPassRows] = {};  // [column & 3][dx, dy][row]

  // The pipeline, column by column: at the step for column j
  //   stage 1  the squared distances of column j + 3 (`squaredNext`),
  //   stage 2  their square roots for column j + 2 (`later`),
  //   stage 3  the division 1 / d^3 of column j + 1 (`nextInverse`),
  //   stage 4  the pulls of column j and the rows' chain steps (`inverse`).
  // A processor that retires in order holds up everything after an
  // instruction that waits long; a square root whose inputs are ready when
  // it issues (stage 1 a step before it) waits only on the divider.
  // The coordinate differences of a column wait in differences[column & 3]
  // from stage 1 to stage 4, three steps later; its merge test waits in
  // tests from stage 2. Before the loop, the stages of the first three
  // columns are filled.
  Rows next = ColumnRoots<kOwnBlock>(c, rows, from, 0, ColumnSquares(c, rows, from, differences[0]), tests);
  Rows inverse = InverseCubes(next);
  next =
      ColumnRoots<kOwnBlock>(c, rows, from + 1, 1, ColumnSquares(c, rows, from + 1, differences[1]), tests);
  Rows squaredNext = ColumnSquares(c, rows, from + 2, differences[2]);
  // The step for column j, whose place in the rings of four is slot = j & 3:
  // a constant in each of the four copies of it in the loop below.
  auto step = [&](int j, auto slotConstant) TARVENNIX_WIDE __attribute__((always_inline)) {
    constexpr int slot = decltype(slotConstant)::value;
    Rows later = ColumnRoots<kOwnBlock>(c, rows, j + 2, (slot + 2) & 3, squaredNext, tests);
    squaredNext = ColumnSquares(c, rows, j + 3, differences[(slot + 3) & 3]);
    Rows nextInverse = InverseCubes(next);
    next = later;

    const Rows dx = LoadRows(differences[slot][0]);
    const Rows dy = LoadRows(differences[slot][1]);
    CheckedPulls shortcut = ColumnPulls(BroadcastLoad(c.A + j), rows, inverse, dx, dy);
    inverse = nextInverse;

    // The rows whose pair with the column needs dividing, known here in a
    // block's own step (the rows of the pass the column pairs with); in the
    // rectangle, worked out in the rare step.
    unsigned nearRows = 0, overlapRows = 0;
    bool flagged;
    if constexpr (kOwnBlock) {
      const unsigned rowsBelow = ((1u << (j - first)) - 1) >> (kPassRows * pass) & ((1u << kPassRows) - 1);
      nearRows = NearRows(shortcut.near) & rowsBelow;
      overlapRows = tests.overlaps[slot] & rowsBelow;
      flagged = (nearRows | overlapRows) != 0;
    } else {
      flagged = AnyNearOrSet(shortcut.near, tests.overlapping.Get(slot));
    }
    alignas(64) double pulls[4][kPassRows];
    auto divide = [&]() TARVENNIX_WIDE __attribute__((always_inline)) {
      if constexpr (!kOwnBlock) {
        nearRows = NearRows(shortcut.near);
        // A pass of one vector keeps its rows' own merge test in
        // overlapping; with more, the rows are worked out again.
        if constexpr (kPassVectors == 1) {
          overlapRows = LaneBits(tests.overlapping.Get(slot));
        } else {
          overlapRows =
              RowBits(Overlapping(rows.r, BroadcastLoad(c.rd + j), SquareRoots(SquaredDistances(dx, dy))));
        }
      }
      return DividePulls<kSplitChains>(c, rowsFirst, j, nearRows, overlapRows, G, stopAtOverlap,
                                       shortcut.pulls, pulls);
    };
    // The pulls p of the column on the rows into their chains, from vxFrom,
    // vyFrom (or, in a block's own step, kept in own); the column's kept in
    // higherX, higherY.
    auto apply = [&](const Rows& vxFrom, const Rows& vyFrom, const PassPulls& p) TARVENNIX_WIDE
        __attribute__((always_inline)) {
      if constexpr (kOwnBlock) {
        StoreRows(own[j - first][0] + kPassRows * pass, p.rowX);
        StoreRows(own[j - first][1] + kPassRows * pass, p.rowY);
      } else {
        ForEach([&](auto h) TARVENNIX_WIDE {
          vy.q[h] = NarrowSum<kSplitChains>(MulAdd(rows.t.q[h], p.rowY.q[h], vyFrom.q[h]));
        });
        ForEach([&](auto h) TARVENNIX_WIDE {
          vx.q[h] = NarrowSum<kSplitChains>(MulAdd(rows.t.q[h], p.rowX.q[h], vxFrom.q[h]));
        });
      }
      StoreRows(c.higherX[j] + kPassRows * pass, p.columnX);
      StoreRows(c.higherY[j] + kPassRows * pass, p.columnY);
    };
    if constexpr (kApplyBeforeCheck) {
      // The pulls are applied, and the column's kept, before their check is
      // known: it is rarely set, and then the rare step applies the pulls it
      // has divided to the rows' velocities as they were.
      const Rows vxBefore = vx, vyBefore = vy;
      apply(vxBefore, vyBefore, shortcut.pulls);
      if (__builtin_expect(flagged, 0)) {
        if (const RectangleResult r = divide(); r != kPulled) return r;
        apply(vxBefore, vyBefore, LoadPulls(pulls));
      }
    } else {
      if (__builtin_expect(flagged, 0)) {
        if (const RectangleResult r = divide(); r != kPulled) return r;
        apply(vx, vy, LoadPulls(pulls));
      } else {
        apply(vx, vy, shortcut.pulls);
      }
    }
    return kPulled;
  };
  // kTurnColumns columns a turn (from is a multiple of eight), the steps
  // taking the slots 0, 1, 2, 3 in turn, then the last ones, fewer. The
  // rectangle's last pass turns each kLanes columns as they are made, or all
  // of them after its loop (kTurnAfterPass).
  constexpr int kTurnColumns = kLanes > 4 ? kLanes : 4;
  int j = from;
  for (; j + kTurnColumns <= n; j += kTurnColumns) {
    RectangleResult r = kPulled;
    if (!WhileEach<kTurnColumns>([&](auto k) TARVENNIX_WIDE __attribute__((always_inline)) {
          r = step(j + k, std::integral_constant<int, k & 3>{});
          return r == kPulled;
        }))
      return r;
    if constexpr (!kOwnBlock && pass + 1 == kPasses && !kTurnAfterPass)
      for (int turn = 0; turn < kTurnColumns; turn += kLanes) TurnQuad(c, j + turn);
  }
  {
    RectangleResult r = kPulled;
    if (!WhileEach<kTurnColumns - 1>([&](auto k) TARVENNIX_WIDE __attribute__((always_inline)) {
          if (j + k >= n) return false;
          r = step(j + k, std::integral_constant<int, k & 3>{});
          return r == kPulled;
        }) &&
        r != kPulled)
      return r;
  }
  if constexpr (!kOwnBlock) {
    StoreRows(c.vx + rowsFirst, vx);
    StoreRows(c.vy + rowsFirst, vy);
  }
  if constexpr (!kOwnBlock && pass + 1 == kPasses && kTurnAfterPass)
    for (int quad = from / kLanes; quad < n / kLanes; ++quad) TurnQuad(c, kLanes * quad);
  return kPulled;
}

// The block's rows against the columns, pass after pass. On any result but
// kPulled the rows' velocities may be half made: the caller puts them back.
template <bool kOwnBlock, bool kSplitChains>
TARVENNIX_WIDE RectangleResult PullRectangle(GravityColumns& c, int first, int from, int n, double G,
                                             bool stopAtOverlap, double (*own)[2][kRows] = nullptr) {
  const RectangleResult r =
      PullRectanglePass<kOwnBlock, kSplitChains, 0>(c, first, from, n, G, stopAtOverlap, own);
  if constexpr (kPasses == 1) {
    return r;
  } else {
    if (r != kPulled) return r;
    return PullRectanglePass<kOwnBlock, kSplitChains, 1>(c, first, from, n, G, stopAtOverlap, own);
  }
}

// The pairs among a whole block's own eight planets: their pulls taken eight
// a step (PullRectangle's kOwnBlock), then applied. Nothing is applied
// unless the result is kPulled: kGeneralPath (a pair whose divided pull is
// not finite, to be left alone) leaves the block to PullTriangle, kOverlap
// stops the pass, and kNarrowByConversion (with kSplitChains, a pair that
// overlaps) has the pass take the block again without the split.
//
// Applied: each planet p of the block takes its seven pulls in the plain
// loop's order, from the planets below it (as the column of their pairs),
// then from those above it (as the row). Step k of that is the pull of
// planet k when k < p, and of planet k + 1 otherwise; the eight planets'
// chains are apart, so step k runs for all eight at once, each lane taking
// its pull from the column pulls (turned so that a step's are side by side)
// or from the row pulls.
template <bool kSplitChains>
TARVENNIX_WIDE RectangleResult PullOwnBlock(GravityColumns& c, int first, double G, bool stopAtOverlap) {
  alignas(64) double own[kRows][2][kRows];  // [column][x, y][row]: the pulls on the rows
  const RectangleResult result =
      PullRectangle<true, kSplitChains>(c, first, first, first + kRows, G, stopAtOverlap, own);
  if (result != kPulled) return result;
  // Turned as the rectangle turns its columns: Turned(turnedX, first + p
  // rounded down to kLanes, k) holds row k's pull on planet p in its lane
  // (negated; those with k < p are looked at).
  constexpr int kParts = kRows / kLanes;
  for (int part = 0; part < kParts; ++part) TurnQuad(c, first + kLanes * part);
  Vector t[kParts], vx[kParts], vy[kParts];
  for (int h = 0; h < kParts; ++h) {
    t[h] = LoadWidened(c.t + first + kLanes * h);
    vx[h] = LoadWidened(c.vx + first + kLanes * h);
    vy[h] = LoadWidened(c.vy + first + kLanes * h);
  }
  const Vector lane = LaneIndices();
  for (int k = 0; k + 1 < kRows; ++k) {
    // Lanes p > k take the column pull, the others the row pull of k + 1.
    const Vector step = Broadcast(k);
    for (int h = 0; h < kParts; ++h) {
      const Mask column = Greater(Add(lane, Broadcast(static_cast<double>(kLanes * h))), step);
      const Vector ax = Select(column, Negate(Load(Turned(c.turnedX, first + kLanes * h, k))),
                               Load(own[k + 1][0] + kLanes * h));
      const Vector ay = Select(column, Negate(Load(Turned(c.turnedY, first + kLanes * h, k))),
                               Load(own[k + 1][1] + kLanes * h));
      vy[h] = NarrowSum<kSplitChains>(MulAdd(t[h], ay, vy[h]));
      vx[h] = NarrowSum<kSplitChains>(MulAdd(t[h], ax, vx[h]));
    }
  }
  for (int h = 0; h < kParts; ++h) {
    StoreNarrowed(c.vx + first + kLanes * h, vx[h]);
    StoreNarrowed(c.vy + first + kLanes * h, vy[h]);
  }
  return kPulled;
}

// The block's pulls on the planets j in [from, n), each taking the eight rows
// in order: the layer's kHigherVectors vectors at a time (twenty-four planets
// on AVX2), two chains (x and y) of kLanes each, from the rectangle's turned
// pulls, narrowed as its kSplitChains says; then the vectors that are left,
// then the planets past the last whole vector one by one. The frame times
// are written to memory and read from there, so that on AVX2 its twelve
// chains and the split's constant keep to the registers.
template <bool kSplitChains, int kVectors>
TARVENNIX_WIDE inline void PullHigherQuads(GravityColumns& c, int j) {
  alignas(64) double t[kVectors][kLanes];
  Vector vx[kVectors], vy[kVectors];
  for (int q = 0; q < kVectors; ++q) {
    Store(t[q], LoadWidened(c.t + j + kLanes * q));
    vx[q] = LoadWidened(c.vx + j + kLanes * q);
    vy[q] = LoadWidened(c.vy + j + kLanes * q);
  }
  for (int b = 0; b < kRows; ++b) {
    // Each step of one chain waits on the one before it, and the others
    // fill the gap.
    for (int q = 0; q < kVectors; ++q) {
      const Vector tq = Load(t[q]);
      vy[q] = NegMulAdd(tq, Load(Turned(c.turnedY, j + kLanes * q, b)), vy[q]);
      vx[q] = NegMulAdd(tq, Load(Turned(c.turnedX, j + kLanes * q, b)), vx[q]);
      if constexpr (kSplitChains) {
        RoundBothToFloat(vy[q], vx[q]);
      } else {
        vy[q] = ConvertToFloat(vy[q]);
        vx[q] = ConvertToFloat(vx[q]);
      }
    }
  }
  for (int q = 0; q < kVectors; ++q) {
    StoreNarrowed(c.vx + j + kLanes * q, vx[q]);
    StoreNarrowed(c.vy + j + kLanes * q, vy[q]);
  }
}
// The vectors left after the groups of kHigherVectors (vectors of them,
// fewer than kHigherVectors), all in one call, so that their chains run
// side by side.
template <bool kSplitChains, int kVectors = kHigherVectors - 1>
TARVENNIX_WIDE inline void PullLastQuads(GravityColumns& c, int j, int vectors) {
  if constexpr (kVectors > 0) {
    if (vectors == kVectors) {
      PullHigherQuads<kSplitChains, kVectors>(c, j);
    } else if constexpr (kVectors > 1) {
      PullLastQuads<kSplitChains, kVectors - 1>(c, j, vectors);
    }
  }
}
template <bool kSplitChains>
TARVENNIX_WIDE void PullHigherPlanets(GravityColumns& c, int from, int n) {
  int j = from;
  for (; j + kLanes * kHigherVectors <= n; j += kLanes * kHigherVectors)
    PullHigherQuads<kSplitChains, kHigherVectors>(c, j);
  PullLastQuads<kSplitChains>(c, j, (n - j) / kLanes);
  j += (n - j) / kLanes * kLanes;
  for (; j < n; ++j) {
    float vx = c.vx[j], vy = c.vy[j];
    for (int b = 0; b < kRows; ++b) {
      vy = Accumulate(vy, c.t[j], -static_cast<float>(c.higherY[j][b]));
      vx = Accumulate(vx, c.t[j], -static_cast<float>(c.higherX[j][b]));
    }
    c.vx[j] = vx;
    c.vy[j] = vy;
  }
}

// The fast path, with or without a block's own step. Once a pair that
// overlaps clears split, every chain narrows by conversion.
//
// The summation order. A planet's velocity takes the pulls of the planets
// below it first, row by row, then those of the planets above it. Blocks go
// in order, and within a block the triangle comes before the rectangle and
// the rectangle's pulls on a higher planet are applied row by row
// (PullHigherPlanets): so after block k, every higher planet has received
// the pulls of rows 0 .. 8k + 7 in that order, and nothing else, exactly as
// the plain pair loop has it at that point.
// kOwnBlock: a whole block's own pairs as one step (PullOwnBlock); without,
// one pair at a time (PullTriangle), which narrows by conversion.
template <bool kOwnBlock>
TARVENNIX_WIDE bool PullAllPairs(const PhysicsKernels& row, GravityColumns& c, int n, double G,
                                 bool stopAtOverlap, bool split) {
  split = split && kSplitRounds;
  for (int first = 0; first < n; first += kRows) {
    const int rows = first + kRows <= n ? kRows : n - first;
    float keptVx[kRows], keptVy[kRows];
    for (int b = 0; b < rows; ++b) {
      keptVx[b] = c.vx[first + b];
      keptVy[b] = c.vy[first + b];
    }
    auto putBack = [&] {
      for (int b = 0; b < rows; ++b) {
        c.vx[first + b] = keptVx[b];
        c.vy[first + b] = keptVy[b];
      }
    };
    // A last block of fewer than eight goes one pair at a time, as does a block
    // with a pair to leave alone.
    RectangleResult own = kGeneralPath;
    if (kOwnBlock && rows == kRows) {
      own = kNarrowByConversion;
      if constexpr (kSplitRounds)
        if (split) own = PullOwnBlock<true>(c, first, G, stopAtOverlap);
      if (own == kNarrowByConversion) {
        split = false;
        own = PullOwnBlock<false>(c, first, G, stopAtOverlap);
      }
    }
    if (own == kOverlap) return false;
    // (A block of eight goes one by one only after its own step has cleared
    // split; a last block of fewer has no pairs after it.)
    if (own == kGeneralPath && !PullTriangle(c, first, rows, G, stopAtOverlap)) return false;
    if (rows < kRows || first + kRows == n) continue;
    const int from = first + kRows;
    RectangleResult result = kNarrowByConversion;
    if constexpr (kSplitRounds)
      if (split) result = PullRectangle<false, true>(c, first, from, n, G, stopAtOverlap);
    if (result == kNarrowByConversion) {
      // A pass before the one that met the overlap has stored its rows.
      if (split && kPasses > 1) putBack();
      split = false;
      result = PullRectangle<false, false>(c, first, from, n, G, stopAtOverlap);
    }
    // The general path is only ever needed for a pair that overlaps.
    if (result == kOverlap || (result == kGeneralPath && stopAtOverlap)) return false;
    if (result == kPulled) {
      if (split) {
        PullHigherPlanets<true>(c, from, n);
      } else {
        PullHigherPlanets<false>(c, from, n);
      }
    } else {
      putBack();
      PullBlock(row, c, first, rows, n, G);
    }
  }
  return true;
}

}  // namespace fast
}  // namespace

#undef TARVENNIX_STAGE
