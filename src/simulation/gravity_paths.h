#pragma once

#include <cmath>
#include <cstdint>

#include "simulation/gravity_columns.h"
#include "simulation/kernel_targets.h"
#include "simulation/range_proof.h"

struct PhysicsKernels;

// What the gravity pass (gravity_pass.cpp) and its kernels
// (gravity_kernel_general.cpp, gravity_fast_path.h, auto_vectorized_kernels.h)
// share beside the columns (gravity_columns.h): the shortcut formula and its
// checks, and the entry points of each target's fast path. The proof that a
// frame may take the fast path is range_proof.h's.

// The pulls of one pair by the shortcut: dx * A * (1 / d^3) in place of
// dx * A / d / d / d, and so on, with d exactly as the pair loop stores it.
// distance is the unrounded square root, the one the merge test compares.
struct ShortcutPulls {
  double ax, ay, bx, by;
  double distance;
};
inline ShortcutPulls Shortcut(float xj, float yj, double A, float xi, float yi, double B) {
  const float dx = xj - xi;
  const float dy = yj - yi;
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const double dd = static_cast<float>(distance);
  const double inverseCube = 1.0 / (dd * dd * dd);
  return {dx * A * inverseCube, A * dy * inverseCube, dx * B * inverseCube, B * dy * inverseCube, distance};
}

// The shortcut's value differs from the divided one by at most a few units in
// the last place of a double (five roundings against four, each within half
// a unit: together under 20 units), so both narrow
// to the same float unless the bits a float drops lie within 64 units of a
// point halfway between two floats.
constexpr std::uint64_t kHalfwayWindow = 64;
// The same test on the low 32 bits of a double, as the AVX2 kernels make
// it: (bits + kFromHalfway) & kHalfwayMask is zero exactly when NearHalfway
// holds (the bits below twice the window, a power of two, cleared).
constexpr std::int32_t kFromHalfway = static_cast<std::int32_t>(0u - (0x10000000u - kHalfwayWindow));
constexpr std::int32_t kHalfwayMask = 0x1FFFFFFF & ~static_cast<std::int32_t>(2 * kHalfwayWindow - 1);
// Dekker's split of a double at 24 significant bits: s = v * kSplitFactor,
// then s - (s - v), the nearest float kept as a double.
constexpr double kSplitFactor = 536870913.0;  // 2^29 + 1
inline std::uint64_t NearHalfway(double r) {
  const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, r);
  return ((bits - (0x10000000 - kHalfwayWindow)) & 0x1FFFFFFF) < 2 * kHalfwayWindow;
}

// Nonzero when r may not narrow to the float that the divided value narrows
// to: near a halfway point, or not a zero and not comfortably inside the
// normal floats (below twice the smallest, above the largest, infinite or not
// a number). A zero is exact either way: it comes from dx or dy being zero
// and keeps its sign through the divisions as through the product. Plain
// 64-bit integer arithmetic keeps the loop that uses it vectorizable.
inline std::uint64_t NearFloatBoundary(double r) {
  constexpr std::uint64_t kTwiceSmallest = 0x3820000000000000;  // 2^-125
  constexpr std::uint64_t kLargest = 0x47EFFFFFE0000000;        // the largest float
  const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, r);
  const std::uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFF;
  const std::uint64_t outside = (magnitude - kTwiceSmallest > kLargest - kTwiceSmallest) & (magnitude != 0);
  return NearHalfway(r) | outside;
}

inline std::uint64_t AnyNearFloatBoundary(const ShortcutPulls& p) {
  return NearFloatBoundary(p.ax) | NearFloatBoundary(p.ay) | NearFloatBoundary(p.bx) |
         NearFloatBoundary(p.by);
}

// The general path for the rows first .. first + rows - 1 against every
// higher planet: shortcut pulls checked for every way they could differ from
// the divided ones, pairs whose pull is not finite left alone; its two loops
// over a row are those of the row kernels.
void PullBlock(const PhysicsKernels& kernels, GravityColumns& c, int first, int rows, int n, double G);

// The fast path of each target of the list (kernel_targets.h):
// gravity_fast_path.h built over the target's layer by its file,
// kernels_<name>.cpp, the kernel table's pullAllPairs on its rows, for
// frames where PullsStayInRange holds: the pulls of every pair, added to
// c.vx and c.vy in pair order, exactly as the plain pair loop adds them. A
// pair that overlaps (r_i + r_j > distance, as the merge test has it) is not
// covered by that proof and is divided; a block with a pair whose divided
// pull is not finite goes through PullBlock instead, with the loops of row
// (the row that called it). With stopAtOverlap, the pass stops at the first
// pair that overlaps and returns false, the columns' velocities then half
// made; true otherwise. With splitChains (a frame for which
// ChainSumsNarrowBySplit holds), the velocity chains narrow by Dekker's
// split until the pass meets a pair that overlaps, and by conversion from
// that block on; a target without the split always narrows by conversion
// (splitChains is not read).
//
// PullAllPairsName is the target's own; PullAllPairsNameByConversion (a
// target with the split) never narrows by the split, and
// PullAllPairsNameNoOwnBlock takes a block's own pairs one at a time: the
// rows that tests and benchmarks choose (kernel_table.h).
#define TARVENNIX_DECLARE_PULL_ALL_PAIRS(function)                                                  \
  bool function(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap, \
                bool splitChains);
#define TARVENNIX_ENTRY_POINTS_OF(Name, name, where, runs, chosen, loops, bounds, split) \
  TARVENNIX_DECLARE_PULL_ALL_PAIRS(PullAllPairs##Name)                              \
  TARVENNIX_IF_##split(TARVENNIX_DECLARE_PULL_ALL_PAIRS(PullAllPairs##Name##ByConversion)) \
      TARVENNIX_DECLARE_PULL_ALL_PAIRS(PullAllPairs##Name##NoOwnBlock)
TARVENNIX_KERNEL_TARGETS(TARVENNIX_ENTRY_POINTS_OF)
#undef TARVENNIX_ENTRY_POINTS_OF
#undef TARVENNIX_DECLARE_PULL_ALL_PAIRS

// The range proof's bounds on AVX2 (kernels_avx2.cpp, x86-64 only), eight
// planets a step, for the targets whose list line names it.
ColumnBounds ColumnBoundsAvx2(const GravityColumns& c, int n);
