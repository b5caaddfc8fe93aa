// The gravity pass's fast path: every pair's pull, and the velocity chains
// they feed, in AVX2 registers.
//
// What it computes. For every pair (i, j > i) the four single-precision
// pulls ax, ay (on i) and bx, by (on j), and each planet's velocity as the
// chain of single-precision sums t * a + v in the order of the plain pair
// loop: first the pulls of the planets below it, row by row, then those of
// the planets above it, column by column.
//
// How. The rows are taken eight at a time. Within a block, the pulls of the
// pairs among its own eight planets (a triangle of 28) are taken as a step of
// eight columns, like the rest, and then applied eight planets at a time,
// each planet's in pair order (one by one altogether in a last block of
// fewer than eight). The rest of the block is a rectangle, eight rows against
// every higher column: one step per column computes its eight pairs with the
// rows in the lanes, so the eight rows' own chains run side by side in
// registers. The pulls on the column planets are turned (4 x 4 transposes)
// four columns at a time as they are made, so that each higher planet then
// takes the block's eight pulls in row order, twenty-four planets at a time.
// A column's steps are spread over four steps of the loop (squares, square
// roots, division, pulls), so that the divider is fed with inputs that are
// ready; its pulls are applied before their check is known, and the rare
// column whose check is set applies the divided pulls again to the rows'
// velocities as they were.
//
// Why it is exact. Every value the plain loop stores is formed here from the
// same operands in the same order, with these differences, none of which can
// change a stored bit:
// - dx * dx + dy * dy and t * a + v are done with fused multiply-add. Both
//   products are exact in double (two floats), so fusing skips a rounding
//   that had nothing to round.
// - The pulls on the column planets are kept negated (-B = G m_i in place of
//   B), and their chains subtract them: t * (-b) + v and -(t * b) + v are
//   the same number.
// - The distance d and the shortcut pulls are narrowed to float by Dekker's
//   split (s = v (2^29 + 1), then s - (s - v)): the nearest double with 24
//   significant bits, ties to even, which is the nearest float for every v
//   whose float is normal or zero, signs of zeros included. The range proof
//   keeps those values there. The chains' sums narrow by the split too on
//   frames where ChainSumsNarrowBySplit shows that no sum can come near the
//   largest float and that a sum below the normal floats is a float already,
//   until the first pair that overlaps (whose pull no proof bounds); from
//   that block on, and on every other frame, they narrow by conversion.
// - dx * A / d / d / d becomes dx * (A * (1 / d^3)). The two differ by a few
//   units in the last place of a double, and they narrow to the same float
//   unless the shortcut lies near a halfway point between two floats. Every
//   column step checks its pulls for that (a low-half shuffle, an add and an
//   and per eight, a min and a compare) and divides again, pair by pair, the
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
// pair loops, bit for bit: the baseline, this path, and this path with the
// split or a block's own step left out (kernels.h), so that each is reached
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
#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <type_traits>

#include "simulation/gravity_kernels.h"
#include "simulation/pair_formulas.h"

// Every function here is built for AVX2 and FMA; only the kernel table calls
// into them, on processors that have both.
#define TARVENNIX_AVX2 __attribute__((target("avx2,fma")))

namespace {

constexpr int kRows = GravityColumns::kRowBlock;

// A quantity for the eight rows of a block, in double: rows 0-3 and 4-7.
struct Rows {
  __m256d lo, hi;
};

TARVENNIX_AVX2 inline Rows Widen(__m256 v) {
  return {_mm256_cvtps_pd(_mm256_castps256_ps128(v)), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1))};
}
TARVENNIX_AVX2 inline __m256 Narrow(const Rows& v) {
  return _mm256_set_m128(_mm256_cvtpd_ps(v.hi), _mm256_cvtpd_ps(v.lo));
}
// Each double rounded to the nearest float, kept as a double.
TARVENNIX_AVX2 inline __m256d ToFloat(__m256d v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
// The same for doubles whose float is normal or zero, in three arithmetic
// operations, which take about half as long as the two conversions.
TARVENNIX_AVX2 inline __m256d SplitToFloat(__m256d v) {
  const __m256d scaled = _mm256_mul_pd(v, _mm256_set1_pd(kSplitFactor));
  return _mm256_sub_pd(scaled, _mm256_sub_pd(scaled, v));
}
// A velocity chain's sum t * a + v rounded to a float: by the split on a
// frame for which ChainSumsNarrowBySplit holds (kSplitChains), by conversion
// otherwise.
template <bool kSplitChains>
TARVENNIX_AVX2 inline __m256d NarrowSum(__m256d v) {
  if constexpr (kSplitChains) {
    return SplitToFloat(v);
  } else {
    return ToFloat(v);
  }
}

// Two chains' sums narrowed as NarrowSum does, step by step side by side:
// each step of one waits on the one before it, and the other's fills the
// gap (the higher planets' chains, written one after the other, wait that
// much longer).
template <bool kSplitChains>
TARVENNIX_AVX2 inline void NarrowSums(__m256d& a, __m256d& b) {
  if constexpr (kSplitChains) {
    const __m256d split = _mm256_set1_pd(kSplitFactor);
    const __m256d scaledA = _mm256_mul_pd(a, split), scaledB = _mm256_mul_pd(b, split);
    const __m256d restA = _mm256_sub_pd(scaledA, a), restB = _mm256_sub_pd(scaledB, b);
    a = _mm256_sub_pd(scaledA, restA);
    b = _mm256_sub_pd(scaledB, restB);
  } else {
    a = ToFloat(a);
    b = ToFloat(b);
  }
}

// For the eight doubles of v: (low 32 bits - (halfway - window)) mod 2^29,
// which is below twice the window exactly when the shortcut is near halfway,
// with the bits below twice the window (a power of two) cleared: zero
// exactly then. The shuffle leaves the lanes in the row order 0, 1, 4, 5, 2,
// 3, 6, 7.
//
// The window: the shortcut takes five roundings (d^2, d^3, 1 / d^3, A / d^3
// and dx times it; four when A / d^3 is one division), the divided form
// four, each within half a unit in the last place of a double; together the
// two differ by under 20 units, so a window of 64 units on either side of a
// halfway point holds every case in which they could narrow to different
// floats, with room to spare.
static_assert((2 * kHalfwayWindow & (2 * kHalfwayWindow - 1)) == 0);
TARVENNIX_AVX2 inline __m256i FromHalfway(const Rows& v) {
  const __m256i low = _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castpd_ps(v.lo), _mm256_castpd_ps(v.hi), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i shifted = _mm256_add_epi32(low, _mm256_set1_epi32(kFromHalfway));
  return _mm256_and_si256(shifted, _mm256_set1_epi32(kHalfwayMask));
}

// The lanes of FromHalfway's result hold the rows 0, 1, 4, 5, 2, 3, 6, 7:
// a bit per lane becomes a bit per row, and a bit per row one per lane, by
// swapping the middle two pairs of bits.
inline unsigned LanesAndRows(unsigned bits) {
  return (bits & 0xC3u) | (bits & 0x0Cu) << 2 | (bits & 0x30u) >> 2;
}

TARVENNIX_AVX2 inline float Accumulate(float v, float t, float a) {
  return static_cast<float>(static_cast<double>(t) * a + v);
}

// The pairs among the rows first .. first + rows - 1 themselves, one by one.
// A pair that overlaps is outside the range proof and is divided; one whose
// divided pull is not finite is left alone, as the plain loop leaves it.
// With stopAtOverlap, a pair that overlaps stops the pass instead: false.
TARVENNIX_AVX2 bool PullTriangle(GravityColumns& c, int first, int rows, double G, bool stopAtOverlap) {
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
// rows (a bit per row), written over the shortcut's in out, the column's
// pulls negated: for the rows whose shortcut came near a halfway point or
// whose pair overlaps. False when one of them is not finite.
bool DividedRows(const GravityColumns& c, int first, int j, unsigned rows, double G,
                 double (&out)[4][kRows]) {
  for (int b = 0; b < kRows; ++b) {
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

// The distances of rows first .. first + 7 to column j: the unrounded
// square roots, which the merge test compares.
struct Distances {
  __m256d lo, hi;
};

// Four columns of pulls, each holding four rows of the block (rows 0-3 or
// 4-7, from first), turned into four rows, each holding the four columns:
// the standard 4 x 4 transpose, pairs of columns unpacked, then the halves
// of two such pairs put together. Its cross-half shuffles share a unit
// with the conversions between float and double, which the chains here
// leave free on frames where they narrow by the split.
TARVENNIX_AVX2 inline void Transpose(const double (*in)[kRows], int first, __m256d (&out)[4]) {
  const __m256d c0 = _mm256_load_pd(in[0] + first), c1 = _mm256_load_pd(in[1] + first);
  const __m256d c2 = _mm256_load_pd(in[2] + first), c3 = _mm256_load_pd(in[3] + first);
  // Rows 0 and 2 (lo) or 1 and 3 (hi) of columns 0 and 1, then 2 and 3.
  const __m256d lo01 = _mm256_unpacklo_pd(c0, c1), hi01 = _mm256_unpackhi_pd(c0, c1);
  const __m256d lo23 = _mm256_unpacklo_pd(c2, c3), hi23 = _mm256_unpackhi_pd(c2, c3);
  out[0] = _mm256_permute2f128_pd(lo01, lo23, 0x20);
  out[1] = _mm256_permute2f128_pd(hi01, hi23, 0x20);
  out[2] = _mm256_permute2f128_pd(lo01, lo23, 0x31);
  out[3] = _mm256_permute2f128_pd(hi01, hi23, 0x31);
}

// The rectangle's pulls on the four planets from j (a multiple of four),
// kept planet by planet in higherX, higherY, turned so that each row's pulls
// on the four lie side by side: turnedX[j / 4][row], turnedY likewise.
TARVENNIX_AVX2 inline void TurnQuad(GravityColumns& c, int j) {
  for (int half = 0; half < 2; ++half) {
    __m256d x[4], y[4];
    Transpose(c.higherX + j, 4 * half, x);
    Transpose(c.higherY + j, 4 * half, y);
    for (int b = 0; b < 4; ++b) {
      _mm256_store_pd(c.turnedX[j / 4][4 * half + b], x[b]);
      _mm256_store_pd(c.turnedY[j / 4][4 * half + b], y[b]);
    }
  }
}

// The squared distances of the rows to a column from their coordinate
// differences, the distances, and the merge test of each pair (all ones in
// a lane where it overlaps), with the rows' radii ri and the column's rj.
TARVENNIX_AVX2 inline Rows SquaredDistances(const Rows& dx, const Rows& dy) {
  return {_mm256_fmadd_pd(dy.lo, dy.lo, _mm256_mul_pd(dx.lo, dx.lo)),
          _mm256_fmadd_pd(dy.hi, dy.hi, _mm256_mul_pd(dx.hi, dx.hi))};
}
TARVENNIX_AVX2 inline Distances SquareRoots(const Rows& squares) {
  return {_mm256_sqrt_pd(squares.lo), _mm256_sqrt_pd(squares.hi)};
}
TARVENNIX_AVX2 inline Distances DistancesOf(const Rows& dx, const Rows& dy) {
  return SquareRoots(SquaredDistances(dx, dy));
}
TARVENNIX_AVX2 inline Rows Overlapping(const Rows& ri, __m256d rj, const Distances& s) {
  return {_mm256_cmp_pd(_mm256_add_pd(ri.lo, rj), s.lo, _CMP_GT_OQ),
          _mm256_cmp_pd(_mm256_add_pd(ri.hi, rj), s.hi, _CMP_GT_OQ)};
}
// The rows of those, a bit each.
TARVENNIX_AVX2 inline unsigned RowBits(const Rows& lanes) {
  return static_cast<unsigned>(_mm256_movemask_pd(lanes.lo) | _mm256_movemask_pd(lanes.hi) << 4);
}

// Rows first .. first + 7 against every column j in [from, n): the rows'
// own chains, and the pulls on the columns kept, negated, in higherX, higherY.
// kGeneralPath, with the rows' velocities untouched, when a pair at distance
// 0 (or so close that its pull is not finite) means the block must leave that
// pair alone; kOverlap, with stopAtOverlap, when a pair overlaps.
//
// kSplitChains: the rows' chains narrow by Dekker's split. A pair that
// overlaps has a pull that the proof of that does not bound; at the first
// one the step returns kNarrowByConversion, the rows' velocities untouched,
// and the pass takes the block again, and the rest of the frame, narrowing
// by conversion.
enum RectangleResult { kPulled, kGeneralPath, kOverlap, kNarrowByConversion };
//
// The loop is pipelined by hand: each step takes the squared distances of
// column j + 3, the square roots of column j + 2, the division of column
// j + 1 and the pulls of column j, so the divider always has work whose
// inputs are ready.
// kOwnBlock: the columns are the block's own eight planets (from = first,
// n = first + 8), of which column b + 1 .. 7 pairs with row b. Then the pulls
// of those pairs are only kept, the rows' in own[column - first][x or y]
// and the columns' in higherX, higherY, for PullOwnBlock to apply in pair
// order; the other lanes (a planet with itself, and each pair a second time)
// are never looked at.
template <bool kOwnBlock, bool kSplitChains>
TARVENNIX_AVX2 RectangleResult PullRectangle(GravityColumns& c, int first, int from, int n, double G,
                                             bool stopAtOverlap, double (*own)[2][kRows] = nullptr) {
  // The rows' coordinates in halves of four: the differences are taken and
  // widened half by half, with no shuffle across the halves, whose unit the
  // conversions need.
  const __m128 xiLo = _mm_load_ps(c.x + first), xiHi = _mm_load_ps(c.x + first + 4);
  const __m128 yiLo = _mm_load_ps(c.y + first), yiHi = _mm_load_ps(c.y + first + 4);
  const Rows ri = Widen(_mm256_load_ps(c.r + first));
  const Rows ti = Widen(_mm256_load_ps(c.t + first));
  const Rows mi = Widen(_mm256_load_ps(c.m + first));
  // -B = G m_i: the pulls on the columns are kept negated.
  const __m256d plusG = _mm256_set1_pd(G);
  const Rows minusB{_mm256_mul_pd(plusG, mi.lo), _mm256_mul_pd(plusG, mi.hi)};
  Rows vx = Widen(_mm256_load_ps(c.vx + first));
  Rows vy = Widen(_mm256_load_ps(c.vy + first));
  // One division a pair: 1 / d^3 serves both A and -B.
  const __m256d one = _mm256_set1_pd(1.0);
  // The rings below are filled ahead of their use; set to zero
  // here only because the compiler cannot follow that through the loop's
  // copies. The merge test of a column's pairs, [column & 3]: in a block's
  // own step, overlaps holds the rows whose pair overlaps, a bit each; in
  // the rectangle, overlapping holds all ones in a lane where the pair of
  // either half's row does (which rows, the rare step that needs it works
  // out again).
  unsigned overlaps[4] = {};
  alignas(32) double overlapping[4][4] = {};

  // The coordinate differences of a column, kept for the three steps between
  // its squares and its pulls.
  alignas(32) double differences[4][4][4] = {};  // [column & 3][dx lo, dx hi, dy lo, dy hi][row]

  // The squared distances of column j, whose slot is j & 3, its differences
  // kept.
  auto squares = [&](int j, int slot) TARVENNIX_AVX2 __attribute__((always_inline)) {
    const __m128 xj = _mm_broadcast_ss(c.x + j), yj = _mm_broadcast_ss(c.y + j);
    const Rows dx{_mm256_cvtps_pd(_mm_sub_ps(xj, xiLo)), _mm256_cvtps_pd(_mm_sub_ps(xj, xiHi))};
    const Rows dy{_mm256_cvtps_pd(_mm_sub_ps(yj, yiLo)), _mm256_cvtps_pd(_mm_sub_ps(yj, yiHi))};
    double(*kept)[4] = differences[slot];
    _mm256_store_pd(kept[0], dx.lo);
    _mm256_store_pd(kept[1], dx.hi);
    _mm256_store_pd(kept[2], dy.lo);
    _mm256_store_pd(kept[3], dy.hi);
    return SquaredDistances(dx, dy);
  };
  // Their square roots, and the merge test; c.rd of the padding columns past
  // n is not a number, so they never count as overlapping.
  auto roots = [&](int j, int slot, const Rows& squared) TARVENNIX_AVX2 __attribute__((always_inline)) {
    const Distances s = SquareRoots(squared);
    const Rows overlap = Overlapping(ri, _mm256_broadcast_sd(c.rd + j), s);
    if constexpr (kOwnBlock) {
      overlaps[slot] = RowBits(overlap);
    } else {
      _mm256_store_pd(overlapping[slot], _mm256_or_pd(overlap.lo, overlap.hi));
    }
    return s;
  };
  // 1 / d^3 with d the distance stored as a float.
  auto inverseCubes = [&](const Distances& s) TARVENNIX_AVX2 {
    const __m256d dlo = SplitToFloat(s.lo), dhi = SplitToFloat(s.hi);
    return Rows{_mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(dlo, dlo), dlo)),
                _mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(dhi, dhi), dhi))};
  };

  // The pipeline, column by column: at the step for column j
  //   stage 1  the squared distances of column j + 3 (`squaredNext`),
  //   stage 2  their square roots for column j + 2 (`later`),
  //   stage 3  the division 1 / d^3 of column j + 1 (`nextInverse`),
  //   stage 4  the pulls of column j and the rows' chain steps (`inverse`).
  // The processor retires in order, so an instruction that waits long holds
  // up everything after it; a square root whose inputs are ready when it
  // issues (stage 1 a step before it) waits only on the divider.
  // The coordinate differences of a column wait in differences[column & 3]
  // from stage 1 to stage 4, three steps later; its overlap mask waits in
  // overlaps[column & 3] from stage 2. Before the loop, the stages of the
  // first three columns are filled.
  Distances next = roots(from, 0, squares(from, 0));
  Rows inverse = inverseCubes(next);
  next = roots(from + 1, 1, squares(from + 1, 1));
  Rows squaredNext = squares(from + 2, 2);
  // The step for column j, whose place in the rings of four is slot = j & 3:
  // a constant in each of the four copies of it in the loop below.
  auto step = [&](int j, auto slotConstant) TARVENNIX_AVX2 __attribute__((always_inline)) {
    constexpr int slot = decltype(slotConstant)::value;
    const Distances later = roots(j + 2, (slot + 2) & 3, squaredNext);
    squaredNext = squares(j + 3, (slot + 3) & 3);
    const Rows nextInverse = inverseCubes(next);
    next = later;

    const double(*kept)[4] = differences[slot];
    const Rows dx{_mm256_load_pd(kept[0]), _mm256_load_pd(kept[1])};
    const Rows dy{_mm256_load_pd(kept[2]), _mm256_load_pd(kept[3])};
    const __m256d A = _mm256_broadcast_sd(c.A + j);
    const Rows k{_mm256_mul_pd(A, inverse.lo), _mm256_mul_pd(A, inverse.hi)};  // A * (1 / d^3)
    const Rows ax{_mm256_mul_pd(dx.lo, k.lo), _mm256_mul_pd(dx.hi, k.hi)};
    const Rows ay{_mm256_mul_pd(dy.lo, k.lo), _mm256_mul_pd(dy.hi, k.hi)};
    const Rows kb{_mm256_mul_pd(minusB.lo, inverse.lo), _mm256_mul_pd(minusB.hi, inverse.hi)};
    const Rows bx{_mm256_mul_pd(dx.lo, kb.lo), _mm256_mul_pd(dx.hi, kb.hi)};
    const Rows by{_mm256_mul_pd(dy.lo, kb.lo), _mm256_mul_pd(dy.hi, kb.hi)};
    // pbx, pby: the column's pulls, negated.
    const Rows pax{SplitToFloat(ax.lo), SplitToFloat(ax.hi)}, pay{SplitToFloat(ay.lo), SplitToFloat(ay.hi)};
    const Rows pbx{SplitToFloat(bx.lo), SplitToFloat(bx.hi)}, pby{SplitToFloat(by.lo), SplitToFloat(by.hi)};
    const __m256i near = _mm256_min_epu32(_mm256_min_epu32(FromHalfway(ax), FromHalfway(ay)),
                                          _mm256_min_epu32(FromHalfway(bx), FromHalfway(by)));
    inverse = nextInverse;

    const __m256i nearMask = _mm256_cmpeq_epi32(near, _mm256_setzero_si256());
    unsigned flagged, nearLanes = 0, overlapRows = 0;
    if constexpr (kOwnBlock) {
      const unsigned rowsBelow = (1u << (j - first)) - 1;  // the rows this column pairs with
      nearLanes =
          static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(nearMask))) & LanesAndRows(rowsBelow);
      overlapRows = overlaps[slot] & rowsBelow;
      flagged = nearLanes | overlapRows;
    } else {
      // near - 1 has its sign bit set exactly where near is zero (near is
      // below 2^29), as overlapping has where a pair overlaps.
      const __m256 signs = _mm256_or_ps(_mm256_castsi256_ps(_mm256_sub_epi32(near, _mm256_set1_epi32(1))),
                                        _mm256_castpd_ps(_mm256_load_pd(overlapping[slot])));
      flagged = !_mm256_testz_ps(signs, signs);
    }
    // The pulls are applied, and the column's kept, before their check is
    // known: it is rarely set, and then the rare step below applies the
    // pulls it has divided to the rows' velocities as they were.
    const Rows vxBefore = vx, vyBefore = vy;
    auto apply = [&](const Rows& rowX, const Rows& rowY, const Rows& columnX, const Rows& columnY)
        TARVENNIX_AVX2 __attribute__((always_inline)) {
      if constexpr (kOwnBlock) {
        _mm256_store_pd(own[j - first][0], rowX.lo);
        _mm256_store_pd(own[j - first][0] + 4, rowX.hi);
        _mm256_store_pd(own[j - first][1], rowY.lo);
        _mm256_store_pd(own[j - first][1] + 4, rowY.hi);
      } else {
        vy.lo = NarrowSum<kSplitChains>(_mm256_fmadd_pd(ti.lo, rowY.lo, vyBefore.lo));
        vy.hi = NarrowSum<kSplitChains>(_mm256_fmadd_pd(ti.hi, rowY.hi, vyBefore.hi));
        vx.lo = NarrowSum<kSplitChains>(_mm256_fmadd_pd(ti.lo, rowX.lo, vxBefore.lo));
        vx.hi = NarrowSum<kSplitChains>(_mm256_fmadd_pd(ti.hi, rowX.hi, vxBefore.hi));
      }
      _mm256_store_pd(c.higherX[j], columnX.lo);
      _mm256_store_pd(c.higherX[j] + 4, columnX.hi);
      _mm256_store_pd(c.higherY[j], columnY.lo);
      _mm256_store_pd(c.higherY[j] + 4, columnY.hi);
    };
    apply(pax, pay, pbx, pby);
    if (__builtin_expect(flagged != 0, 0)) {
      if constexpr (!kOwnBlock) {
        nearLanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(nearMask)));
        overlapRows = RowBits(Overlapping(ri, _mm256_broadcast_sd(c.rd + j), DistancesOf(dx, dy)));
      }
      if (stopAtOverlap && overlapRows != 0) return kOverlap;
      if (kSplitChains && overlapRows != 0) return kNarrowByConversion;
      const unsigned nearRows = LanesAndRows(nearLanes);
      alignas(32) double pulls[4][kRows];
      _mm256_store_pd(pulls[0], pax.lo);
      _mm256_store_pd(pulls[0] + 4, pax.hi);
      _mm256_store_pd(pulls[1], pay.lo);
      _mm256_store_pd(pulls[1] + 4, pay.hi);
      _mm256_store_pd(pulls[2], pbx.lo);
      _mm256_store_pd(pulls[2] + 4, pbx.hi);
      _mm256_store_pd(pulls[3], pby.lo);
      _mm256_store_pd(pulls[3] + 4, pby.hi);
      if (!DividedRows(c, first, j, nearRows | overlapRows, G, pulls)) return kGeneralPath;
      apply({_mm256_load_pd(pulls[0]), _mm256_load_pd(pulls[0] + 4)},
            {_mm256_load_pd(pulls[1]), _mm256_load_pd(pulls[1] + 4)},
            {_mm256_load_pd(pulls[2]), _mm256_load_pd(pulls[2] + 4)},
            {_mm256_load_pd(pulls[3]), _mm256_load_pd(pulls[3] + 4)});
    }
    return kPulled;
  };
  // Four columns a turn (from is a multiple of eight), then the last one to
  // three.
  using Slot0 = std::integral_constant<int, 0>;
  using Slot1 = std::integral_constant<int, 1>;
  using Slot2 = std::integral_constant<int, 2>;
  using Slot3 = std::integral_constant<int, 3>;
  int j = from;
  for (; j + 4 <= n; j += 4) {
    if (const RectangleResult r = step(j, Slot0{}); r != kPulled) return r;
    if (const RectangleResult r = step(j + 1, Slot1{}); r != kPulled) return r;
    if (const RectangleResult r = step(j + 2, Slot2{}); r != kPulled) return r;
    if (const RectangleResult r = step(j + 3, Slot3{}); r != kPulled) return r;
    if constexpr (!kOwnBlock) TurnQuad(c, j);
  }
  if (j < n)
    if (const RectangleResult r = step(j, Slot0{}); r != kPulled) return r;
  if (j + 1 < n)
    if (const RectangleResult r = step(j + 1, Slot1{}); r != kPulled) return r;
  if (j + 2 < n)
    if (const RectangleResult r = step(j + 2, Slot2{}); r != kPulled) return r;
  if constexpr (!kOwnBlock) {
    _mm256_store_ps(c.vx + first, Narrow(vx));
    _mm256_store_ps(c.vy + first, Narrow(vy));
  }
  return kPulled;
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
TARVENNIX_AVX2 RectangleResult PullOwnBlock(GravityColumns& c, int first, double G, bool stopAtOverlap) {
  alignas(32) double own[kRows][2][kRows];  // [column][x, y][row]: the pulls on the rows
  const RectangleResult result =
      PullRectangle<true, kSplitChains>(c, first, first, first + kRows, G, stopAtOverlap, own);
  if (result != kPulled) return result;
  // Turned as the rectangle turns its columns: turnedX[(first + p) / 4][k]
  // holds row k's pull on planet p (negated; those with k < p are looked at).
  TurnQuad(c, first);
  TurnQuad(c, first + 4);
  const int quad = first / 4;
  const __m256d sign = _mm256_set1_pd(-0.0);
  const Rows t = Widen(_mm256_load_ps(c.t + first));
  Rows vx = Widen(_mm256_load_ps(c.vx + first));
  Rows vy = Widen(_mm256_load_ps(c.vy + first));
  const __m256d lane = _mm256_set_pd(3, 2, 1, 0);
  for (int k = 0; k + 1 < kRows; ++k) {
    // Lanes p > k take the column pull, the others the row pull of k + 1.
    const __m256d step = _mm256_set1_pd(k);
    const Rows column{_mm256_cmp_pd(lane, step, _CMP_GT_OQ),
                      _mm256_cmp_pd(_mm256_add_pd(lane, _mm256_set1_pd(4.0)), step, _CMP_GT_OQ)};
    auto pulls = [&](int axis, const double(*turned)[kRows][4]) TARVENNIX_AVX2 {
      return Rows{_mm256_blendv_pd(_mm256_load_pd(own[k + 1][axis]),
                                   _mm256_xor_pd(_mm256_load_pd(turned[quad][k]), sign), column.lo),
                  _mm256_blendv_pd(_mm256_load_pd(own[k + 1][axis] + 4),
                                   _mm256_xor_pd(_mm256_load_pd(turned[quad + 1][k]), sign), column.hi)};
    };
    const Rows ax = pulls(0, c.turnedX), ay = pulls(1, c.turnedY);
    vy = {NarrowSum<kSplitChains>(_mm256_fmadd_pd(t.lo, ay.lo, vy.lo)),
          NarrowSum<kSplitChains>(_mm256_fmadd_pd(t.hi, ay.hi, vy.hi))};
    vx = {NarrowSum<kSplitChains>(_mm256_fmadd_pd(t.lo, ax.lo, vx.lo)),
          NarrowSum<kSplitChains>(_mm256_fmadd_pd(t.hi, ax.hi, vx.hi))};
  }
  _mm256_store_ps(c.vx + first, Narrow(vx));
  _mm256_store_ps(c.vy + first, Narrow(vy));
  return kPulled;
}

// The block's pulls on the planets j in [from, n), each taking the eight rows
// in order: twenty-four planets at a time, two chains (x and y) of four each,
// from the rectangle's turned pulls, narrowed as its kSplitChains says; then
// the fours that are left, then the planets past the last four one by one.
// The frame times are read from memory, so that the twelve chains and the
// split's constant keep to the registers.
template <bool kSplitChains, int kQuads>
TARVENNIX_AVX2 inline void PullHigherQuads(GravityColumns& c, int j) {
  alignas(32) double t[kQuads][4];
  __m256d vx[kQuads], vy[kQuads];
  for (int q = 0; q < kQuads; ++q) {
    _mm256_store_pd(t[q], _mm256_cvtps_pd(_mm_load_ps(c.t + j + 4 * q)));
    vx[q] = _mm256_cvtps_pd(_mm_load_ps(c.vx + j + 4 * q));
    vy[q] = _mm256_cvtps_pd(_mm_load_ps(c.vy + j + 4 * q));
  }
  for (int b = 0; b < kRows; ++b) {
    for (int q = 0; q < kQuads; ++q) {
      const __m256d tq = _mm256_load_pd(t[q]);
      vy[q] = _mm256_fnmadd_pd(tq, _mm256_load_pd(c.turnedY[j / 4 + q][b]), vy[q]);
      vx[q] = _mm256_fnmadd_pd(tq, _mm256_load_pd(c.turnedX[j / 4 + q][b]), vx[q]);
      NarrowSums<kSplitChains>(vy[q], vx[q]);
    }
  }
  for (int q = 0; q < kQuads; ++q) {
    _mm_store_ps(c.vx + j + 4 * q, _mm256_cvtpd_ps(vx[q]));
    _mm_store_ps(c.vy + j + 4 * q, _mm256_cvtpd_ps(vy[q]));
  }
}
// The fours left after the groups of twenty-four (quads of them, fewer than
// six), all in one call, so that their chains run side by side.
template <bool kSplitChains, int kQuads = 5>
TARVENNIX_AVX2 inline void PullLastQuads(GravityColumns& c, int j, int quads) {
  if (quads == kQuads) {
    PullHigherQuads<kSplitChains, kQuads>(c, j);
  } else if constexpr (kQuads > 1) {
    PullLastQuads<kSplitChains, kQuads - 1>(c, j, quads);
  }
}
template <bool kSplitChains>
TARVENNIX_AVX2 void PullHigherPlanets(GravityColumns& c, int from, int n) {
  int j = from;
  for (; j + 24 <= n; j += 24) PullHigherQuads<kSplitChains, 6>(c, j);
  PullLastQuads<kSplitChains>(c, j, (n - j) / 4);
  j += (n - j) / 4 * 4;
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

// PullAllPairsAvx2, with or without a block's own step. Once a pair
// that overlaps clears split, every chain narrows by conversion.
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
TARVENNIX_AVX2 bool PullAllPairs(GravityColumns& c, int n, double G, bool stopAtOverlap, bool split) {
  for (int first = 0; first < n; first += kRows) {
    const int rows = first + kRows <= n ? kRows : n - first;
    float keptVx[kRows], keptVy[kRows];
    for (int b = 0; b < rows; ++b) {
      keptVx[b] = c.vx[first + b];
      keptVy[b] = c.vy[first + b];
    }
    // A last block of fewer than eight goes one pair at a time, as does a block
    // with a pair to leave alone.
    RectangleResult own = kGeneralPath;
    if (kOwnBlock && rows == kRows) {
      own = split ? PullOwnBlock<true>(c, first, G, stopAtOverlap) : kNarrowByConversion;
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
    if (split) {
      result = PullRectangle<false, true>(c, first, from, n, G, stopAtOverlap);
    }
    if (result == kNarrowByConversion) {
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
      for (int b = 0; b < rows; ++b) {
        c.vx[first + b] = keptVx[b];
        c.vy[first + b] = keptVy[b];
      }
      PullBlock(c, first, rows, n, G);
    }
  }
  return true;
}

}  // namespace

// The range proof's bounds, eight planets a step: the same minima and
// maxima as BoundsOfColumns (min and max are exact, whatever the order),
// the last n % 8 planets one at a time. A lane whose value is infinite or
// not a number clears finite, after which no bound is read.
TARVENNIX_AVX2 ColumnBounds ColumnBoundsAvx2(const GravityColumns& c, int n) {
  ColumnBounds b = StartBounds(c);
  const int whole = n / kRows * kRows;
  if (whole > 0) {
    const __m256i exponent = _mm256_set1_epi32(0x7F800000);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 zero = _mm256_setzero_ps(), largest = _mm256_set1_ps(FLT_MAX);
    __m256 xLow = _mm256_set1_ps(b.xLow), xHigh = xLow, yLow = _mm256_set1_ps(b.yLow), yHigh = yLow;
    __m256 rLow = largest, mLow = largest, mHigh = zero, smallest = largest;
    __m256 tLow = largest, tHigh = zero, vHigh = zero;
    __m256i notFinite = _mm256_setzero_si256();
    // |v|, with zeros made the largest float so that they never count.
    auto nonZeroMagnitude = [&](__m256 v) TARVENNIX_AVX2 {
      const __m256 a = _mm256_and_ps(v, magnitude);
      return _mm256_blendv_ps(a, largest, _mm256_cmp_ps(a, zero, _CMP_EQ_OQ));
    };
    auto check = [&](__m256 v) TARVENNIX_AVX2 {
      const __m256i e = _mm256_and_si256(_mm256_castps_si256(v), exponent);
      notFinite = _mm256_or_si256(notFinite, _mm256_cmpeq_epi32(e, exponent));
    };
    for (int i = 0; i < whole; i += kRows) {
      const __m256 x = _mm256_load_ps(c.x + i), y = _mm256_load_ps(c.y + i);
      const __m256 m = _mm256_load_ps(c.m + i), r = _mm256_load_ps(c.r + i);
      const __m256 t = _mm256_load_ps(c.t + i);
      const __m256 vx = _mm256_load_ps(c.vx + i), vy = _mm256_load_ps(c.vy + i);
      check(x);
      check(y);
      check(m);
      check(r);
      check(t);
      check(vx);
      check(vy);
      tLow = _mm256_min_ps(tLow, nonZeroMagnitude(t));
      tHigh = _mm256_max_ps(tHigh, _mm256_and_ps(t, magnitude));
      vHigh = _mm256_max_ps(vHigh, _mm256_max_ps(_mm256_and_ps(vx, magnitude), _mm256_and_ps(vy, magnitude)));
      xLow = _mm256_min_ps(xLow, x);
      xHigh = _mm256_max_ps(xHigh, x);
      yLow = _mm256_min_ps(yLow, y);
      yHigh = _mm256_max_ps(yHigh, y);
      rLow = _mm256_min_ps(rLow, r);
      mLow = _mm256_min_ps(mLow, m);
      mHigh = _mm256_max_ps(mHigh, m);
      smallest = _mm256_min_ps(smallest, _mm256_min_ps(nonZeroMagnitude(x), nonZeroMagnitude(y)));
    }
    alignas(32) float lanes[11][kRows];
    _mm256_store_ps(lanes[0], xLow);
    _mm256_store_ps(lanes[1], xHigh);
    _mm256_store_ps(lanes[2], yLow);
    _mm256_store_ps(lanes[3], yHigh);
    _mm256_store_ps(lanes[4], rLow);
    _mm256_store_ps(lanes[5], mLow);
    _mm256_store_ps(lanes[6], mHigh);
    _mm256_store_ps(lanes[7], smallest);
    _mm256_store_ps(lanes[8], tLow);
    _mm256_store_ps(lanes[9], tHigh);
    _mm256_store_ps(lanes[10], vHigh);
    for (int lane = 0; lane < kRows; ++lane) {
      b.xLow = std::fmin(b.xLow, lanes[0][lane]);
      b.xHigh = std::fmax(b.xHigh, lanes[1][lane]);
      b.yLow = std::fmin(b.yLow, lanes[2][lane]);
      b.yHigh = std::fmax(b.yHigh, lanes[3][lane]);
      b.rLow = std::fmin(b.rLow, lanes[4][lane]);
      b.mLow = std::fmin(b.mLow, lanes[5][lane]);
      b.mHigh = std::fmax(b.mHigh, lanes[6][lane]);
      b.smallest = std::fmin(b.smallest, lanes[7][lane]);
      b.tLow = std::fmin(b.tLow, lanes[8][lane]);
      b.tHigh = std::fmax(b.tHigh, lanes[9][lane]);
      b.vHigh = std::fmax(b.vHigh, lanes[10][lane]);
    }
    b.finite = _mm256_testz_si256(notFinite, notFinite) != 0;
  }
  for (int i = whole; i < n; ++i) AddToBounds(b, c, i);
  return b;
}

TARVENNIX_AVX2 bool PullAllPairsAvx2(GravityColumns& c, int n, double G, bool stopAtOverlap, bool split) {
  return PullAllPairs<true>(c, n, G, stopAtOverlap, split);
}
TARVENNIX_AVX2 bool PullAllPairsAvx2ByConversion(GravityColumns& c, int n, double G, bool stopAtOverlap,
                                                 bool) {
  return PullAllPairs<true>(c, n, G, stopAtOverlap, false);
}
TARVENNIX_AVX2 bool PullAllPairsAvx2NoOwnBlock(GravityColumns& c, int n, double G, bool stopAtOverlap,
                                               bool split) {
  return PullAllPairs<false>(c, n, G, stopAtOverlap, split);
}
