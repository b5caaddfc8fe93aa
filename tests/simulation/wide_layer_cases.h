// The cases of one wide-vector layer (wide_layer_test.cpp), included once
// for each layer the build has, with WIDE_LAYER naming its namespace,
// WIDE_CASES the namespace of these cases and WIDE_ATTRIBUTE its target
// attribute. Every operation the fast path uses, on every lane, against
// values worked out by hand (hex floats, compared bit for bit): each lane
// holds a case of its own, so that a lane taken from another (a shuffle out
// of order) shows.
// No include guard: included once per layer.

namespace WIDE_CASES {

using namespace WIDE_LAYER;
using wide_cases::Bits;
using wide_cases::ExpectSame;

constexpr int kPassRows = kLanes * kPassVectors;

// A vector of the doubles v[0 .. kLanes - 1], and back.
WIDE_ATTRIBUTE inline Vector Of(const double* v) {
  alignas(64) double lanes[kLanes];
  for (int k = 0; k < kLanes; ++k) lanes[k] = v[k];
  return Load(lanes);
}
struct Lanes {
  alignas(64) double v[kLanes];
};
WIDE_ATTRIBUTE inline Lanes Out(Vector a) {
  Lanes l;
  Store(l.v, a);
  return l;
}
// The mask whose lanes are set where bits has a one: the only masks the
// fast path makes come from Greater.
WIDE_ATTRIBUTE inline Mask MaskOf(unsigned bits) {
  double ones[kLanes], zeros[kLanes] = {};
  for (int k = 0; k < kLanes; ++k) ones[k] = (bits >> k & 1) != 0 ? 1.0 : 0.0;
  return Greater(Of(ones), Of(zeros));
}

// Lane k of a case table: its row k modulo the table's size.
template <class Case, int kCount>
const Case& LaneCase(const Case (&cases)[kCount], int k) {
  return cases[k % kCount];
}

WIDE_ATTRIBUTE void LoadsAndStores(const char* layer) {
  SCOPED_TRACE(layer);
  alignas(64) double doubles[kLanes];
  alignas(64) float floats[kLanes], narrowed[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    doubles[k] = 0x1.5p+0 + k * 0x1p-40;
    floats[k] = 0x1.8p-3f * static_cast<float>(k + 1);
  }
  const Lanes loaded = Out(Load(doubles));
  const Lanes widened = Out(LoadWidened(floats));
  const Lanes broadcast = Out(Broadcast(-0x1.2p+7));
  const Lanes broadcastLoaded = Out(BroadcastLoad(doubles + 1));
  const Lanes lanes = Out(LaneIndices());
  // Narrowed by the conversion, ties to even: 1 + 2^-24 is halfway between
  // 1 and the next float, 1 + 3 2^-24 halfway between two of which the
  // upper is even.
  double toNarrow[kLanes];
  for (int k = 0; k < kLanes; ++k) toNarrow[k] = k % 2 == 0 ? 0x1.000001p+0 : 0x1.000003p+0;
  StoreNarrowed(narrowed, Of(toNarrow));
  for (int k = 0; k < kLanes; ++k) {
    SCOPED_TRACE(k);
    ExpectSame(doubles[k], loaded.v[k]);
    ExpectSame(static_cast<double>(floats[k]), widened.v[k]);
    ExpectSame(-0x1.2p+7, broadcast.v[k]);
    ExpectSame(doubles[1], broadcastLoaded.v[k]);
    ExpectSame(static_cast<double>(k), lanes.v[k]);
    ExpectSame(static_cast<double>(k % 2 == 0 ? 0x1p+0f : 0x1.000004p+0f), static_cast<double>(narrowed[k]));
  }
  // The rows' coordinates: differences taken in float, then widened.
  alignas(64) float a[kLanes], b[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    a[k] = k % 2 == 0 ? 0x1p+0f : 0x1.8p+4f;
    b[k] = k % 2 == 0 ? 0x1p-30f : -0x1p-2f;
  }
  const Lanes differences = Out(WidenDifference(LoadFloats(a), LoadFloats(b)));
  const Lanes broadcastFloat = Out(WidenDifference(BroadcastFloat(a + 1), LoadFloats(b)));
  for (int k = 0; k < kLanes; ++k) {
    SCOPED_TRACE(k);
    // 1 - 2^-30 in float is 1; 24 + 1/4 is exact.
    ExpectSame(k % 2 == 0 ? 0x1p+0 : 0x1.84p+4, differences.v[k]);
    ExpectSame(k % 2 == 0 ? 0x1.8p+4 : 0x1.84p+4, broadcastFloat.v[k]);
  }
}

// a op b = expected, a case a lane.
struct ArithmeticCase {
  double a, b, sum, difference, product, quotient, c, mulAdd, negMulAdd;
};
// MulAdd and NegMulAdd are given exact products only (two floats' worth of
// bits), with c chosen so that the sum's rounding shows.
constexpr ArithmeticCase kArithmetic[] = {
    // 1 + 2^-53 is a tie, to even: 1; 1 - 2^-53 is exact.
    {0x1p+0, 0x1p-53, 0x1p+0, 0x1.fffffffffffffp-1, 0x1p-53, 0x1p+53, 0x1p-60, 0x1.02p-53, -0x1.fcp-54},
    {0x1p+1, 0x1.8p+1, 0x1.4p+2, -0x1p+0, 0x1.8p+2, 0x1.5555555555555p-1, 0x1p+0, 0x1.cp+2, -0x1.4p+2},
    // 2.25 + 2^-60 rounds to 2.25.
    {0x1.8p+0, 0x1.8p+0, 0x1.8p+1, 0x0p+0, 0x1.2p+1, 0x1p+0, 0x1p-60, 0x1.2p+1, -0x1.2p+1},
    {-0x1.000002p+0, 0x1.000002p+0, 0x0p+0, -0x1.000002p+1, -0x1.000004000004p+0, -0x1p+0, 0x1p+0,
     -0x1.000001p-22, 0x1.000002000002p+1},
};

WIDE_ATTRIBUTE void Arithmetic(const char* layer) {
  SCOPED_TRACE(layer);
  double a[kLanes], b[kLanes], c[kLanes], roots[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    a[k] = LaneCase(kArithmetic, k).a;
    b[k] = LaneCase(kArithmetic, k).b;
    c[k] = LaneCase(kArithmetic, k).c;
    roots[k] = std::fabs(a[k]) * std::fabs(a[k]) * (k % 4 == 1 ? 0.5 : 1.0);
  }
  const Vector va = Of(a), vb = Of(b), vc = Of(c);
  const Lanes sum = Out(Add(va, vb)), difference = Out(Sub(va, vb)), product = Out(Mul(va, vb));
  const Lanes quotient = Out(Div(va, vb)), negated = Out(Negate(va));
  const Lanes mulAdd = Out(MulAdd(va, vb, vc)), negMulAdd = Out(NegMulAdd(va, vb, vc));
  const Lanes root = Out(Sqrt(Of(roots)));
  for (int k = 0; k < kLanes; ++k) {
    SCOPED_TRACE(k);
    const ArithmeticCase& e = LaneCase(kArithmetic, k);
    ExpectSame(e.sum, sum.v[k]);
    ExpectSame(e.difference, difference.v[k]);
    ExpectSame(e.product, product.v[k]);
    ExpectSame(e.quotient, quotient.v[k]);
    ExpectSame(-e.a, negated.v[k]);
    ExpectSame(e.mulAdd, mulAdd.v[k]);
    ExpectSame(e.negMulAdd, negMulAdd.v[k]);
    // sqrt(a^2) = |a|, and sqrt(4 / 2) = sqrt(2).
    ExpectSame(k % 4 == 1 ? 0x1.6a09e667f3bcdp+0 : std::fabs(e.a), root.v[k]);
  }
  // The sign of a zero through Negate.
  const double zeros[8] = {0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0};
  const Lanes negatedZeros = Out(Negate(Of(zeros)));
  for (int k = 0; k < kLanes; ++k) EXPECT_EQ(Bits(-zeros[k]), Bits(negatedZeros.v[k])) << k;
}

// A double and the nearest float to it, ties to even.
struct NarrowingCase {
  double value, nearest;
};
constexpr NarrowingCase kNarrowing[] = {
    {0x1.000001p+0, 0x1p+0},                 // halfway, to the even below
    {0x1.000003p+0, 0x1.000004p+0},          // halfway, to the even above
    {0x1.0000010000001p+0, 0x1.000002p+0},   // just above halfway
    {-0x1.fffffefffffffp+3, -0x1.fffffep+3},  // just below halfway
    {0x1.234567p-100, 0x1.234568p-100},      // a normal float's range, far down
    {-0x0p+0, -0x0p+0},                      // a zero keeps its sign
    {0x1.fffffe8p+100, 0x1.fffffep+100},
    {0x1.ffffffp+20, 0x1p+21},  // rounds up to the next power of two
};

WIDE_ATTRIBUTE void Narrowing(const char* layer) {
  SCOPED_TRACE(layer);
  double v[kLanes], w[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    v[k] = LaneCase(kNarrowing, k).value;
    w[k] = LaneCase(kNarrowing, kLanes - 1 - k).value;
  }
  const Lanes converted = Out(ConvertToFloat(Of(v))), rounded = Out(RoundToFloat(Of(v)));
  Vector bothA = Of(v), bothB = Of(w);
  RoundBothToFloat(bothA, bothB);
  const Lanes a = Out(bothA), b = Out(bothB);
  for (int k = 0; k < kLanes; ++k) {
    SCOPED_TRACE(k);
    ExpectSame(LaneCase(kNarrowing, k).nearest, converted.v[k]);
    ExpectSame(LaneCase(kNarrowing, k).nearest, rounded.v[k]);
    ExpectSame(LaneCase(kNarrowing, k).nearest, a.v[k]);
    ExpectSame(LaneCase(kNarrowing, kLanes - 1 - k).nearest, b.v[k]);
  }
}

WIDE_ATTRIBUTE void MasksAndSelect(const char* layer) {
  SCOPED_TRACE(layer);
  // Greater lane by lane: greater, equal, less, a NaN, and signed zeros.
  constexpr double kNaN = __builtin_nan("");
  const double left[8] = {0x1.0000000000001p+0, 0x1p+0, -0x1p+3, kNaN, 0x0p+0, 0x1p-1074, 0x1p+1, -0x1p+0};
  const double right[8] = {0x1p+0, 0x1p+0, 0x1p+3, 0x1p+0, -0x0p+0, 0x0p+0, kNaN, -0x1.8p+0};
  const unsigned greater = 0x01 | 0x20 | 0x80;  // lanes 0, 5 and 7
  const unsigned all = (1u << kLanes) - 1;
  EXPECT_EQ(greater & all, LaneBits(Greater(Of(left), Of(right))));
  for (unsigned bits : {0u, 1u, 1u << (kLanes - 1), 0x5u & all, 0xAAu & all, all}) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(bits, LaneBits(MaskOf(bits)));
    EXPECT_EQ((bits | 0x3u) & all, LaneBits(Or(MaskOf(bits), MaskOf(0x3u))));
    double yes[kLanes], no[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      yes[k] = 0x1.1p+0 * (k + 1);
      no[k] = -0x1.3p+0 * (k + 1);
    }
    const Lanes chosen = Out(Select(MaskOf(bits), Of(yes), Of(no)));
    for (int k = 0; k < kLanes; ++k) ExpectSame((bits >> k & 1) != 0 ? yes[k] : no[k], chosen.v[k]);
  }
}

WIDE_ATTRIBUTE void Transposes(const char* layer) {
  SCOPED_TRACE(layer);
  alignas(64) double rows[kLanes][kLanes];
  for (int r = 0; r < kLanes; ++r)
    for (int k = 0; k < kLanes; ++k) rows[r][k] = 0x1p+0 + r * 0x1p-8 + k * 0x1p-4;
  const double* from[kLanes];
  for (int r = 0; r < kLanes; ++r) from[r] = rows[r];
  alignas(64) double turned[kLanes * kLanes];
  StoreTransposed(turned, from);
  for (int b = 0; b < kLanes; ++b)
    for (int k = 0; k < kLanes; ++k) ExpectSame(rows[k][b], turned[kLanes * b + k]);
}

// The halfway check: a pull is near when its low 29 bits lie within 64
// units of 2^28 (gravity_paths.h's NearHalfway).
WIDE_ATTRIBUTE void HalfwayChecks(const char* layer) {
  SCOPED_TRACE(layer);
  const double halfway = 0x1.000001p+0;  // low 29 bits: exactly 2^28
  const std::uint64_t h = Bits(halfway);
  auto at = [&](std::int64_t units) { return __builtin_bit_cast(double, h + units); };
  // Each value with whether it is near: the window's edges either side,
  // the high bits of a double not looked at, a float, and the sign.
  const struct {
    double value;
    bool near;
  } kValues[] = {{at(0), true},   {at(63), true},  {at(64), false}, {at(-64), true},
                 {at(-65), false}, {-at(5), true}, {0x1.000001p+90, true}, {0x1p+0, false},
                 {0x1.000005p+0, true}, {0x1.000003p+0 + 0x1p-45, false}};
  for (const auto& v : kValues) EXPECT_EQ(v.near, NearHalfway(v.value) != 0) << v.value;
  constexpr int kCount = sizeof kValues / sizeof kValues[0];
  // Every row of a pass far but one, whose pull number `which` (ax, ay, bx,
  // by) takes a value; every value in every row, in each of the four.
  for (int row = 0; row < kPassRows; ++row) {
    for (int which = 0; which < 4; ++which) {
      for (int v = 0; v < kCount; ++v) {
        double pulls[4][kPassRows];
        for (int p = 0; p < 4; ++p)
          for (int r = 0; r < kPassRows; ++r) pulls[p][r] = 0x1.8p-3 * (r + 1) * (p + 1);  // far
        pulls[which][row] = kValues[v].value;
        Vector ax[kPassVectors], ay[kPassVectors], bx[kPassVectors], by[kPassVectors];
        for (int q = 0; q < kPassVectors; ++q) {
          ax[q] = Of(pulls[0] + kLanes * q);
          ay[q] = Of(pulls[1] + kLanes * q);
          bx[q] = Of(pulls[2] + kLanes * q);
          by[q] = Of(pulls[3] + kLanes * q);
        }
        const Near near = HalfwayCheck(ax, ay, bx, by);
        const unsigned expected = kValues[v].near ? 1u << row : 0u;
        ASSERT_EQ(expected, NearRows(near)) << "row " << row << ", pull " << which << ", value " << v;
        EXPECT_EQ(kValues[v].near, AnyNearOrSet(near, MaskOf(0)));
        // Any set lane of the overlap mask counts, near or not.
        for (int lane = 0; lane < kLanes; ++lane) EXPECT_TRUE(AnyNearOrSet(near, MaskOf(1u << lane)));
      }
    }
  }
}

WIDE_ATTRIBUTE void All(const char* layer) {
  LoadsAndStores(layer);
  Arithmetic(layer);
  Narrowing(layer);
  MasksAndSelect(layer);
  Transposes(layer);
  HalfwayChecks(layer);
}

}  // namespace WIDE_CASES
