// GCC 12's basic-block vectorizer on the portable fast path, reduced: a
// program that must print "0 differ" and exit with status 0.
//
// What. The portable fast path's (wide_portable.h, gravity_fast_path.h) step
// of a block's own columns in passes of four rows, cut down to what it
// needs to go wrong: per column j, 1 / d^3 of the four rows (a pipeline of
// four steps), then ax = dx * (A * (1 / d^3)) stored for the rows and
// bx = dx * (-B * (1 / d^3)) for the column. Every mass is 1, so A and -B
// are the same number, and so must ax and bx be, to the bit.
//
// Why it is here. GCC 12 for x86-64 at -O3 (native and MinGW) builds it so
// that some lanes of bx take another 1 / d^3 than ax: this prints "3 differ"
// (MinGW's: 6). Built right by the same GCC at -O2 or with
// -fno-tree-slp-vectorize, by GCC for aarch64, by clang, and under ASan,
// UBSan and MSan (which find nothing). The build gives
// src/simulation/kernels_portable.cpp -fno-tree-slp-vectorize for
// that reason, and builds this file with that file's options: the test
// gcc_slp_case fails if the option goes while the fault is in the compiler.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>
constexpr int kMaxPlanets = 1000;
struct GravityColumns {
  static constexpr int kRowBlock = 8;
  static constexpr int kPadding = 3;
  static constexpr int kSize = kMaxPlanets + kPadding;
  alignas(32) float x[kSize];
  alignas(32) float y[kSize];
  alignas(32) float m[kSize];
  alignas(32) float r[kSize];
  alignas(32) double A[kSize];
  alignas(32) double rd[kSize];
  alignas(32) double higherX[kMaxPlanets][kRowBlock];
  alignas(32) double higherY[kMaxPlanets][kRowBlock];
};
constexpr std::uint64_t kHalfwayWindow = 64;
constexpr std::int32_t kFromHalfway = static_cast<std::int32_t>(0u - (0x10000000u - kHalfwayWindow));
constexpr std::int32_t kHalfwayMask = 0x1FFFFFFF & ~static_cast<std::int32_t>(2 * kHalfwayWindow - 1);
namespace {
namespace wide {
constexpr int kPassQuads = 1;
struct Quad {
  double v[4];
};
struct Floats {
  float v[4];
};
inline std::uint64_t Bits(double a) {
  std::uint64_t b;
  std::memcpy(&b, &a, sizeof b);
  return b;
}
inline Quad Load(const double* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void Store(double* p, Quad a) {
  for (int k = 0; k < 4; ++k) p[k] = a.v[k];
}
inline Quad Broadcast(double a) { return {{a, a, a, a}}; }
inline Quad BroadcastLoad(const double* p) { return Broadcast(*p); }
inline Floats LoadFloats(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline Floats BroadcastFloat(const float* p) { return {{*p, *p, *p, *p}}; }
inline Quad WidenDifference(Floats a, Floats b) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = static_cast<double>(a.v[k] - b.v[k]);
  return r;
}
inline Quad LoadWidened(const float* p) {
  return {{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]),
           static_cast<double>(p[3])}};
}
inline Quad Add(Quad a, Quad b) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] + b.v[k];
  return r;
}
inline Quad Mul(Quad a, Quad b) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] * b.v[k];
  return r;
}
inline Quad Div(Quad a, Quad b) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] / b.v[k];
  return r;
}
inline Quad Sqrt(Quad a) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = std::sqrt(a.v[k]);
  return r;
}
inline Quad MulAdd(Quad a, Quad b, Quad c) { return Add(Mul(a, b), c); }
inline Quad ConvertToFloat(Quad a) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = static_cast<double>(static_cast<float>(a.v[k]));
  return r;
}
inline Quad RoundToFloat(Quad a) { return ConvertToFloat(a); }
inline unsigned NearOne(const Quad (&p)[kPassQuads]) {
  unsigned rows = 0;
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t low = static_cast<std::uint32_t>(Bits(p[0].v[k]));
    const std::uint32_t v =
        (low + static_cast<std::uint32_t>(kFromHalfway)) & static_cast<std::uint32_t>(kHalfwayMask);
    rows |= static_cast<unsigned>(v == 0) << k;
  }
  return rows;
}
}  // namespace wide
}  // namespace
namespace {
namespace fast {
using namespace wide;
constexpr int kRows = GravityColumns::kRowBlock;
constexpr int kPassRows = 4 * kPassQuads;
constexpr int kPasses = kRows / kPassRows;
static_assert(kPasses * kPassRows == kRows);
__attribute__((noinline)) void DividedRows(const GravityColumns& c, int first, int j, unsigned rows,
                                          double (&out)[4][4]) {
  for (int b = 0; b < 4; ++b)
    if (rows >> b & 1) out[0][b] = out[2][b] = c.x[first + b] + c.y[j];
}
enum RectangleResult { kPulled, kGeneralPath };
RectangleResult Pass(GravityColumns& c, int first, int from, int n, double G, double (*own)[2][kRows]) {
  const Floats xi = LoadFloats(c.x + first), yi = LoadFloats(c.y + first);
  const Quad mi = LoadWidened(c.m + first);
  const Quad minusB = Mul(Broadcast(G), mi);
  const Quad one = Broadcast(1.0);
  alignas(32) double differences[4][2][4] = {};
  auto squares = [&](int j, int slot) __attribute__((always_inline)) {
    const Floats xj = BroadcastFloat(c.x + j), yj = BroadcastFloat(c.y + j);
    const Quad dx = WidenDifference(xj, xi);
    const Quad dy = WidenDifference(yj, yi);
    Store(differences[slot][0], dx);
    return MulAdd(dy, dy, Mul(dx, dx));
  };
  auto inverseCubes = [&](const Quad& s) {
    const Quad d = RoundToFloat(s);
    return Div(one, Mul(Mul(d, d), d));
  };
  Quad next = Sqrt(squares(from, 0));
  Quad inverse = inverseCubes(next);
  next = Sqrt(squares(from + 1, 1));
  Quad squaredNext = squares(from + 2, 2);
  auto step = [&](int j, auto slotConstant) __attribute__((always_inline)) {
    constexpr int slot = decltype(slotConstant)::value;
    const Quad later = Sqrt(squaredNext);
    squaredNext = squares(j + 3, (slot + 3) & 3);
    const Quad nextInverse = inverseCubes(next);
    next = later;
    const Quad dx = Load(differences[slot][0]);
    const Quad A = BroadcastLoad(c.A + j);
    const Quad k = Mul(A, inverse);
    const Quad ax = Mul(dx, k);
    const Quad kb = Mul(minusB, inverse);
    const Quad bx = Mul(dx, kb);
    const Quad axs[1] = {ax};
    const unsigned nearBits = NearOne(axs);
    inverse = nextInverse;
    const unsigned nearRows = nearBits;
    const bool flagged = nearRows != 0;
    alignas(32) double pulls[4][4];
    if (flagged) {
      Store(pulls[0], ax);
      Store(pulls[2], bx);
      DividedRows(c, first, j, nearRows, pulls);
      Store(own[j - first][0], Load(pulls[0]));
      Store(c.higherX[j], Load(pulls[2]));
    } else {
      Store(own[j - first][0], ax);
      Store(c.higherX[j], bx);
    }
    return kPulled;
  };
  using Slot0 = std::integral_constant<int, 0>;
  using Slot1 = std::integral_constant<int, 1>;
  using Slot2 = std::integral_constant<int, 2>;
  using Slot3 = std::integral_constant<int, 3>;
  int j = from;
  for (; j + 4 <= n; j += 4) {
    step(j, Slot0{});
    step(j + 1, Slot1{});
    step(j + 2, Slot2{});
    step(j + 3, Slot3{});
  }
  return kPulled;
}
}  // namespace fast
}  // namespace
static GravityColumns a;
int main() {
  const int n = 32;
  const double G = 0x1.ffd2c4p+9f;
  GravityColumns& c = a;
  for (int i = 0; i < n; ++i) {
    c.x[i] = 0.0f;
    c.y[i] = static_cast<float>(1e6 * std::sin(0.7 * i + 0.3));
    c.m[i] = 1;
    c.r[i] = 1;
  }
  c.x[27] = 0x1p17f;
  for (int i = 0; i < n; ++i) {
    c.A[i] = c.m[i] * G;
    c.rd[i] = c.r[i];
  }
  for (int i = n; i < n + 3; ++i) {
    c.x[i] = c.y[i] = 0;
    c.A[i] = 0;
    c.rd[i] = std::nan("");
  }
  alignas(32) double own[8][2][8];
  fast::Pass(c, 24, 24, 32, G, own);
  int bad = 0;
  for (int col = 0; col < 8; ++col)
    for (int row = 0; row < 4 && row < col; ++row)
      if (own[col][0][row] != c.higherX[24 + col][row]) {
        ++bad;
        std::printf("col %d row %d: %a %a\n", col, row, own[col][0][row], c.higherX[24 + col][row]);
      }
  std::printf("%d differ\n", bad);
  return bad != 0;
}
