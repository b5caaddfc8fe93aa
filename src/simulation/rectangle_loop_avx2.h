#pragma once

// The gravity pass's rectangle (gravity_kernel_avx2.cpp) for frames whose
// masses are all the same (a run's frames until its first merge) and whose
// velocity chains narrow by Dekker's split. It is the loop of PullRectangle
// for those frames, the same operations on the same operands in the same
// order of rounding, written out by hand so as to choose two things the
// compiler does not: which values stay in registers (every value that lives
// from one column to the next, none spilled), and where in a column's step
// the 4 x 4 transposes of the four columns before it go (one after each
// step's pulls, where PullRectangle has all four after the fourth step).
// Measured on this project's build machine, the kernel takes 4 % less time
// at 1000 planets than with PullRectangle's loop and 1.5 % less at 300; the
// order of the work within a step matters (with the pulls first, it was
// 10 % slower).
//
// A step, for column j (slot = j & 3 in the rings of four):
//   the square roots of column j + 2 and their merge test (stage 2),
//   A / d^3 of column j + 1 (stage 3),
//   the squared distances of column j + 3 (stage 1),
//   the pulls of column j, its check, and, unless the check is set, the
//   pulls kept for the higher planets and applied to the rows' chains
//   (stage 4), then one of the four transposes of the four columns before.
// At the first column whose check is set (a pull near a halfway point, or a
// pair that overlaps) the loop stops before applying anything of it, and
// PullRectangle takes that column and the rest of its four.
//
// Registers: ymm0-3 the rows' chains (x rows 0-3, x rows 4-7, y 0-3, y 4-7),
// ymm4 the split's 2^29 + 1, ymm5 A, ymm6-7 the squared distances from
// stage 1 to stage 2, ymm8-9 and ymm10-11 A / d^3 from stage 3 to stage 4
// (taking turns), ymm12-15 for the moment.
#include <cstddef>
#include <cstdint>

#include "simulation/gravity_kernels.h"

// What the loop reads through one pointer, at the offsets its text names.
struct alignas(32) RectangleLoopRows {
  float x[GravityColumns::kRowBlock], y[GravityColumns::kRowBlock];  // 0, 32
  double r[GravityColumns::kRowBlock];                               // 64
  double t[GravityColumns::kRowBlock];                               // 128
  double A[4];                                                       // 192
  double split[4];                                                   // 224: 2^29 + 1
  std::int32_t fromHalfway[8];                                       // 256: as in FromHalfway
  std::int32_t halfwayMask[8];                                       // 288
  std::int32_t minusOne[8];                                          // 320
  // The rings, [column & 3]: a column's merge test (all ones in a lane where
  // the pair of either half's row overlaps), its coordinate differences (dx
  // rows 0-3, dx 4-7, dy 0-3, dy 4-7) and its distances.
  double overlapping[4][4];     // 352
  double differences[4][4][4];  // 480
  double distances[4][8];       // 992
};
static_assert(offsetof(RectangleLoopRows, r) == 64 && offsetof(RectangleLoopRows, t) == 128 &&
              offsetof(RectangleLoopRows, A) == 192 && offsetof(RectangleLoopRows, split) == 224 &&
              offsetof(RectangleLoopRows, fromHalfway) == 256 &&
              offsetof(RectangleLoopRows, halfwayMask) == 288 &&
              offsetof(RectangleLoopRows, minusOne) == 320 &&
              offsetof(RectangleLoopRows, overlapping) == 352 &&
              offsetof(RectangleLoopRows, differences) == 480 &&
              offsetof(RectangleLoopRows, distances) == 992);

// The rows first .. first + 7 of a frame whose masses are all the same.
inline RectangleLoopRows RowsOfBlock(const GravityColumns& c, int first) {
  RectangleLoopRows k{};
  for (int b = 0; b < GravityColumns::kRowBlock; ++b) {
    k.x[b] = c.x[first + b];
    k.y[b] = c.y[first + b];
    k.r[b] = c.r[first + b];
    k.t[b] = c.t[first + b];
  }
  for (int l = 0; l < 4; ++l) {
    k.A[l] = c.A[first];
    k.split[l] = kSplitFactor;
  }
  for (int l = 0; l < 8; ++l) {
    k.fromHalfway[l] = kFromHalfway;
    k.halfwayMask[l] = kHalfwayMask;
    k.minusOne[l] = -1;
  }
  return k;
}

#define TX_DIFF(slot, q) "480+128*" #slot "+32*" #q "(%[k])"
#define TX_OV(slot) "352+32*" #slot "(%[k])"
#define TX_D(slot, q) "992+64*" #slot "+32*" #q "(%[k])"

// Stage 1: the coordinate differences of column j + col (xj - xi and yj -
// yi in float, then widened), kept in its slot, and their squared distances
// dy * dy + dx * dx (both products exact) in ymm6-7.
// One difference: xmm12 (a column's coordinate) less the rows' at offset
// from, widened into reg and kept as difference q of slot.
#define TX_DIFFERENCE(from, slot, q, reg)   \
  "vsubps " from "(%[k]), %%xmm12, %%x" reg \
  "\n\t"                                    \
  "vcvtps2pd %%x" reg ", %%y" reg           \
  "\n\t"                                    \
  "vmovupd %%y" reg ", " TX_DIFF(slot, q) "\n\t"
#define TX_SQUARES(col, slot) \
  "vbroadcastss %c[ox]+4*" #col "(%[c],%[j],4), %%xmm12\n\t" \
  TX_DIFFERENCE("0", slot, 0, "mm13")                        \
  "vmulpd %%ymm13, %%ymm13, %%ymm6\n\t"                      \
  TX_DIFFERENCE("16", slot, 1, "mm14")                       \
  "vmulpd %%ymm14, %%ymm14, %%ymm7\n\t"                      \
  "vbroadcastss %c[oy]+4*" #col "(%[c],%[j],4), %%xmm12\n\t" \
  TX_DIFFERENCE("32", slot, 2, "mm13")                       \
  "vfmadd231pd %%ymm13, %%ymm13, %%ymm6\n\t"                 \
  TX_DIFFERENCE("48", slot, 3, "mm14")                       \
  "vfmadd231pd %%ymm14, %%ymm14, %%ymm7\n\t"

// Stage 2: the square roots of column j + col, kept in its slot (in
// ymm12-13 until the merge test), and its merge test, r_i + r_j > distance;
// the padding columns' r is not a number. In a step the square roots come
// first, for the divider, and the merge test after stage 3.
#define TX_SQRT_ONLY(slot) \
  "vsqrtpd %%ymm6, %%ymm12\n\t"              \
  "vsqrtpd %%ymm7, %%ymm13\n\t"              \
  "vmovupd %%ymm12, " TX_D(slot, 0) "\n\t"   \
  "vmovupd %%ymm13, " TX_D(slot, 1) "\n\t"
#define TX_MERGE_TEST(col, slot)                \
  "vbroadcastsd %c[ord]+8*" #col                \
  "(%[c],%[j],8), %%ymm14\n\t"                  \
  "vaddpd 64(%[k]), %%ymm14, %%ymm15\n\t"       \
  "vaddpd 96(%[k]), %%ymm14, %%ymm14\n\t"       \
  "vcmppd $0x1e, %%ymm12, %%ymm15, %%ymm15\n\t" \
  "vcmppd $0x1e, %%ymm13, %%ymm14, %%ymm14\n\t" \
  "vorpd %%ymm15, %%ymm14, %%ymm14\n\t"         \
  "vmovupd %%ymm14, " TX_OV(slot) "\n\t"
#define TX_ROOTS(col, slot) TX_SQRT_ONLY(slot) TX_MERGE_TEST(col, slot)

// Stage 3, half by half: d narrowed to float by the split, then A / (d * d
// * d) into out.
#define TX_INVERSE(d, cube, out)          \
  "vmulpd " d ", %%ymm4, %%" cube         \
  "\n\t"                                  \
  "vsubpd " d ", %%" cube ", %%" out      \
  "\n\t"                                  \
  "vsubpd %%" out ", %%" cube ", %%" out  \
  "\n\t"                                  \
  "vmulpd %%" out ", %%" out ", %%" cube  \
  "\n\t"                                  \
  "vmulpd %%" out ", %%" cube ", %%" cube \
  "\n\t"                                  \
  "vdivpd %%" cube ", %%ymm5, %%" out "\n\t"
#define TX_INVERSES(slot, lo, hi) \
  TX_INVERSE(TX_D(slot, 0), "ymm14", lo) TX_INVERSE(TX_D(slot, 1), "ymm15", hi)

// v rounded to a float by the split: s = v (2^29 + 1), then s - (s - v).
#define TX_SPLIT(v, tmp)            \
  "vmulpd %%ymm4, %%" v ", %%" tmp  \
  "\n\t"                            \
  "vsubpd %%" v ", %%" tmp ", %%" v \
  "\n\t"                            \
  "vsubpd %%" v ", %%" tmp ", %%" v "\n\t"

// Stage 4 for column j + slot, with A / d^3 in lo, hi: the pulls dx * (A /
// d^3) and dy * (A / d^3); the check, as PullRectangle's (near - 1 has its
// sign bit set exactly where near is zero), and the exit when it is set;
// else the pulls narrowed, kept for the higher planets (negated pulls on the
// column = pulls on the rows, the masses being equal) and applied to the
// rows' chains, t * a + v, each narrowed.
#define TX_PULLS(slot, exit, lo, hi) \
  "vmulpd " TX_DIFF(slot, 0) ", %%" lo ", %%ymm12\n\t"        \
  "vmulpd " TX_DIFF(slot, 1) ", %%" hi ", %%ymm13\n\t"        \
  "vmulpd " TX_DIFF(slot, 2) ", %%" lo ", %%" lo "\n\t"       \
  "vmulpd " TX_DIFF(slot, 3) ", %%" hi ", %%" hi "\n\t"       \
  "vshufps $0x88, %%ymm13, %%ymm12, %%ymm14\n\t"              \
  "vshufps $0x88, %%" hi ", %%" lo ", %%ymm15\n\t"            \
  "vpaddd 256(%[k]), %%ymm14, %%ymm14\n\t"                    \
  "vpaddd 256(%[k]), %%ymm15, %%ymm15\n\t"                    \
  "vpand 288(%[k]), %%ymm14, %%ymm14\n\t"                     \
  "vpand 288(%[k]), %%ymm15, %%ymm15\n\t"                     \
  "vpminud %%ymm15, %%ymm14, %%ymm14\n\t"                     \
  "vpaddd 320(%[k]), %%ymm14, %%ymm14\n\t"                    \
  "vorps " TX_OV(slot) ", %%ymm14, %%ymm14\n\t"               \
  "vtestps %%ymm14, %%ymm14\n\t"                              \
  "jnz " exit "\n\t"                                          \
  TX_SPLIT("ymm12", "ymm14") TX_SPLIT("ymm13", "ymm15")       \
  TX_SPLIT(lo, "ymm14") TX_SPLIT(hi, "ymm15")                 \
  "vmovupd %%ymm12, 64*" #slot "(%[h])\n\t"                   \
  "vmovupd %%ymm13, 64*" #slot "+32(%[h])\n\t"                \
  "vmovupd %%" lo ", 64*" #slot "+%c[dhy](%[h])\n\t"          \
  "vmovupd %%" hi ", 64*" #slot "+32+%c[dhy](%[h])\n\t"       \
  "vfmadd231pd 128(%[k]), %%" lo ", %%ymm2\n\t"               \
  "vfmadd231pd 160(%[k]), %%" hi ", %%ymm3\n\t"               \
  "vfmadd231pd 128(%[k]), %%ymm12, %%ymm0\n\t"                \
  "vfmadd231pd 160(%[k]), %%ymm13, %%ymm1\n\t"                \
  TX_SPLIT("ymm2", "ymm14") TX_SPLIT("ymm3", "ymm15")         \
  TX_SPLIT("ymm0", "ymm14") TX_SPLIT("ymm1", "ymm15")

// One of TurnQuad's four transposes (see Transpose) of the four columns
// before h: rows 4 half .. 4 half + 3 of their pulls at from (an offset
// from h) into turned rows at to, with a and b and ymm12-15.
#define TX_TURN(from, to, a, b)                     \
  "vmovupd " from "(%[h]), %%" a                    \
  "\n\t"                                            \
  "vunpcklpd 64+" from "(%[h]), %%" a ", %%" b      \
  "\n\t"                                            \
  "vunpckhpd 64+" from "(%[h]), %%" a               \
  ", %%ymm12\n\t"                                   \
  "vmovupd 128+" from                               \
  "(%[h]), %%ymm13\n\t"                             \
  "vunpcklpd 192+" from                             \
  "(%[h]), %%ymm13, %%ymm14\n\t"                    \
  "vunpckhpd 192+" from                             \
  "(%[h]), %%ymm13, %%ymm13\n\t"                    \
  "vperm2f128 $0x20, %%ymm14, %%" b                 \
  ", %%ymm15\n\t"                                   \
  "vmovupd %%ymm15, " to                            \
  "(%[h])\n\t"                                      \
  "vperm2f128 $0x31, %%ymm14, %%" b ", %%" b        \
  "\n\t"                                            \
  "vmovupd %%" b ", 64+" to                         \
  "(%[h])\n\t"                                      \
  "vperm2f128 $0x20, %%ymm13, %%ymm12, %%ymm14\n\t" \
  "vmovupd %%ymm14, 32+" to                         \
  "(%[h])\n\t"                                      \
  "vperm2f128 $0x31, %%ymm13, %%ymm12, %%ymm12\n\t" \
  "vmovupd %%ymm12, 96+" to "(%[h])\n\t"
#define TX_TURN0(a, b) TX_TURN("-256", "-256+%c[dtx]", a, b)
#define TX_TURN1(a, b) TX_TURN("-224", "-128+%c[dtx]", a, b)
#define TX_TURN2(a, b) TX_TURN("-256+%c[dhy]", "-256+%c[dty]", a, b)
#define TX_TURN3(a, b) TX_TURN("-224+%c[dhy]", "-128+%c[dty]", a, b)

// The step for column j + slot: s1, s2, s3 the slots of j + 1, j + 2, j + 3
// and c2, c3 their offsets from j; in, out the registers of A / d^3 this
// step takes and gives.
#define TX_STEP(slot, s1, s2, c2, s3, c3, exit, in_lo, in_hi, out_lo, out_hi) \
  TX_SQRT_ONLY(s2)                                                            \
  TX_INVERSES(s1, out_lo, out_hi)                                             \
  TX_MERGE_TEST(c2, s2) TX_SQUARES(c3, s3) TX_PULLS(slot, exit, in_lo, in_hi) TX_TURN##slot(in_lo, in_hi)

// Rows first .. first + 7 (k) against the columns [j, end), both multiples
// of four, end - j at least four, every column's pulls kept in higherX,
// higherY and the rows' chains in c.vx, c.vy. Returns end, or the first
// column whose check is set, with the rows' velocities as they were before
// it; the four columns before it are then not all turned.
__attribute__((target("avx2,fma"))) inline std::ptrdiff_t RunRectangleLoop(GravityColumns& c,
                                                                           RectangleLoopRows& k, int first,
                                                                           std::ptrdiff_t j,
                                                                           std::ptrdiff_t end) {
  char* h = reinterpret_cast<char*>(c.higherX[j]);
  asm volatile(
      "vcvtps2pd (%[vx]), %%ymm0\n\t"
      "vcvtps2pd 16(%[vx]), %%ymm1\n\t"
      "vcvtps2pd (%[vy]), %%ymm2\n\t"
      "vcvtps2pd 16(%[vy]), %%ymm3\n\t"
      "vmovupd 224(%[k]), %%ymm4\n\t"
      "vmovupd 192(%[k]), %%ymm5\n\t"
      // The pipeline filled for columns j, j + 1 and j + 2.
      TX_SQUARES(0, 0) TX_ROOTS(0, 0) TX_SQUARES(1, 1) TX_ROOTS(1, 1) TX_SQUARES(2, 2)
      TX_INVERSES(0, "ymm10", "ymm11")
      "1:\n\t"
      TX_STEP(0, 1, 2, 2, 3, 3, "80f", "ymm10", "ymm11", "ymm8", "ymm9")
      TX_STEP(1, 2, 3, 3, 0, 4, "81f", "ymm8", "ymm9", "ymm10", "ymm11")
      TX_STEP(2, 3, 0, 4, 1, 5, "82f", "ymm10", "ymm11", "ymm8", "ymm9")
      TX_STEP(3, 0, 1, 5, 2, 6, "83f", "ymm8", "ymm9", "ymm10", "ymm11")
      "add $256, %[h]\n\t"
      "add $4, %[j]\n\t"
      "cmp %[end], %[j]\n\t"
      "jb 1b\n\t"
      // The last four columns' turns.
      TX_TURN0("ymm8", "ymm9") TX_TURN1("ymm8", "ymm9") TX_TURN2("ymm8", "ymm9") TX_TURN3("ymm8", "ymm9")
      "jmp 80f\n\t"
      "81:\n\t"
      "add $1, %[j]\n\t"
      "jmp 80f\n\t"
      "82:\n\t"
      "add $2, %[j]\n\t"
      "jmp 80f\n\t"
      "83:\n\t"
      "add $3, %[j]\n\t"
      "80:\n\t"
      "vcvtpd2ps %%ymm0, %%xmm0\n\t"
      "vmovups %%xmm0, (%[vx])\n\t"
      "vcvtpd2ps %%ymm1, %%xmm1\n\t"
      "vmovups %%xmm1, 16(%[vx])\n\t"
      "vcvtpd2ps %%ymm2, %%xmm2\n\t"
      "vmovups %%xmm2, (%[vy])\n\t"
      "vcvtpd2ps %%ymm3, %%xmm3\n\t"
      "vmovups %%xmm3, 16(%[vy])\n\t"
      : [j] "+r"(j), [h] "+r"(h)
      : [c] "r"(&c), [k] "r"(&k), [end] "r"(end), [vx] "r"(c.vx + first), [vy] "r"(c.vy + first),
        [ox] "i"(offsetof(GravityColumns, x)), [oy] "i"(offsetof(GravityColumns, y)),
        [ord] "i"(offsetof(GravityColumns, rd)),
        [dhy] "i"(offsetof(GravityColumns, higherY) - offsetof(GravityColumns, higherX)),
        [dtx] "i"(offsetof(GravityColumns, turnedX) - offsetof(GravityColumns, higherX)),
        [dty] "i"(offsetof(GravityColumns, turnedY) - offsetof(GravityColumns, higherX))
      : "cc", "memory", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
        "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
  return j;
}

#undef TX_DIFF
#undef TX_OV
#undef TX_D
#undef TX_DIFFERENCE
#undef TX_SQUARES
#undef TX_ROOTS
#undef TX_SQRT_ONLY
#undef TX_MERGE_TEST
#undef TX_INVERSE
#undef TX_INVERSES
#undef TX_SPLIT
#undef TX_PULLS
#undef TX_TURN
#undef TX_TURN0
#undef TX_TURN1
#undef TX_TURN2
#undef TX_TURN3
#undef TX_STEP
