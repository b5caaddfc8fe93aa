// The range proof's bounds, gathered by each kernel path, against the plain
// gathering one planet at a time: on columns full of the values where a
// vectorized gathering could differ (infinities and NaNs in any column and
// lane, zeros of both signs, subnormals, the ends of the float range, the
// last planets of a count that is not a multiple of eight). A proof that
// gathered a bound too generously would let the fast path run on a frame it
// is not proven for.
#include "simulation/range_proof.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "simulation/gravity_paths.h"
#include "simulation/kernel_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/pair_formulas.h"
#include "simulation/table_fixture.h"

namespace {

float Special(std::mt19937& rng) {
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          0x1p-149f,
                          -0x1p-149f,
                          0x1p-126f,
                          FLT_MAX,
                          -FLT_MAX,
                          0x1p-30f,
                          3e-31f,
                          1e30f,
                          -1e30f,
                          300.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  return values[rng() % (sizeof values / sizeof values[0])];
}

class RangeProofTest : public OnEachKernelPath<> {};

TEST_P(RangeProofTest, EveryPathGathersTheSameBoundsAndProof) {
  static GravityColumns c;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> ordinary(-500.0f, 500.0f);
  int proofs = 0, refusals = 0, splits = 0, conversions = 0;
  for (int round = 0; round < 4000; ++round) {
    const int n = 1 + static_cast<int>(rng() % 41);
    // Mostly ordinary values, a few special ones in random columns and slots.
    float* columns[] = {c.x, c.y, c.m, c.r, c.t, c.vx, c.vy};
    for (int i = 0; i < n; ++i) {
      c.x[i] = ordinary(rng);
      c.y[i] = ordinary(rng);
      c.m[i] = 1.0f + static_cast<float>(rng() % 4);
      c.r[i] = 0.5f + static_cast<float>(rng() % 3);
      c.t[i] = (round % 4 == 0 ? 0x1p-100f : 0.01f) * static_cast<float>(1 + rng() % 2);
      c.vx[i] = ordinary(rng);
      c.vy[i] = ordinary(rng);
    }
    for (int k = 0, specials = static_cast<int>(rng() % 4); k < specials; ++k)
      columns[rng() % 7][rng() % static_cast<unsigned>(n)] = Special(rng);
    const double G = round % 5 == 0 ? 100000.0 : 1000.0;

    const ColumnBounds plain = BoundsOfColumns(c, n);
    const ColumnBounds path = physics.kernels->columnBounds(c, n);
    ASSERT_EQ(path.finite, plain.finite) << "round " << round;
    if (plain.finite) {
      // Equal as values: a zero's sign may differ and changes no proof.
      EXPECT_EQ(path.xLow, plain.xLow) << "round " << round;
      EXPECT_EQ(path.xHigh, plain.xHigh) << "round " << round;
      EXPECT_EQ(path.yLow, plain.yLow) << "round " << round;
      EXPECT_EQ(path.yHigh, plain.yHigh) << "round " << round;
      EXPECT_EQ(path.rLow, plain.rLow) << "round " << round;
      EXPECT_EQ(path.mLow, plain.mLow) << "round " << round;
      EXPECT_EQ(path.mHigh, plain.mHigh) << "round " << round;
      EXPECT_EQ(path.smallest, plain.smallest) << "round " << round;
      EXPECT_EQ(path.tLow, plain.tLow) << "round " << round;
      EXPECT_EQ(path.tHigh, plain.tHigh) << "round " << round;
      EXPECT_EQ(path.vHigh, plain.vHigh) << "round " << round;
    }
    const PullRange range = ProvePullRange(plain, G);
    const bool proven = range.proven;
    ASSERT_EQ(PullsStayInRange(path, G), proven) << "round " << round;
    const bool split = ChainSumsNarrowBySplit(plain, range, n);
    ASSERT_EQ(ChainSumsNarrowBySplit(path, ProvePullRange(path, G), n), split) << "round " << round;
    (proven ? proofs : refusals) += 1;
    (split ? splits : conversions) += 1;
    if (::testing::Test::HasFailure()) return;
  }
  // The cases reach both answers.
  EXPECT_GT(proofs, 500);
  EXPECT_GT(refusals, 500);
  EXPECT_GT(splits, 500);
  EXPECT_GT(conversions, 500);
}

TARVENNIX_ON_EACH_KERNEL_PATH(RangeProofTest);

// Twelve planets on one line at 7 across it, spread along it over span:
// along y (tall) or along x (wide). Masses 1 to 4, radius 1; the nearest
// pair 1.5 apart overlaps, every other does not.
void PlanetsOnALine(GravityColumns& c, int n, double span, bool tall) {
  for (int i = 0; i < n; ++i) {
    const double f = static_cast<double>(i) / (n - 1);
    const float along = i == 1 ? 1.5f : i == 2 ? 4.0f : static_cast<float>(span * f * f * f);
    (tall ? c.x : c.y)[i] = 7.0f;
    (tall ? c.y : c.x)[i] = along;
    c.m[i] = static_cast<float>(1 + i % 4);
    c.r[i] = 1.0f;
    c.t[i] = 0.01f;
    c.vx[i] = c.vy[i] = 0.0f;
  }
}

TEST(RangeProof, BoundsThePullsOfTallLayoutsAsOfWideOnes) {
  // A layout and the same turned a quarter (x for y) have the same pairs at
  // the same distances: the proof must not tell them apart. Where it
  // proves, every pull of a pair that does not overlap, worked out by the
  // one-pair formula, is a normal float between its bounds; a line longer
  // than 2^60 is never proven, whichever way it lies.
  static GravityColumns tall, wide;
  constexpr int n = 12;
  constexpr double G = 1000.0;
  // Proven up to some 4.8e8: beyond it the least pull the proof can bound
  // from the nearest coordinate (1.5) falls below 2^-100.
  struct Case {
    double span;
    bool proven;
  };
  const Case cases[] = {{1e3, true},   {1e6, true},     {1e8, true},  {1e12, false},
                        {1e18, false}, {0x1p61, false}, {1e22, false}};
  for (const Case& k : cases) {
    PlanetsOnALine(tall, n, k.span, true);
    PlanetsOnALine(wide, n, k.span, false);
    const PullRange range = ProvePullRange(BoundsOfColumns(tall, n), G);
    const PullRange turned = ProvePullRange(BoundsOfColumns(wide, n), G);
    EXPECT_EQ(range.proven, k.proven) << "span " << k.span << ", tall";
    EXPECT_EQ(turned.proven, k.proven) << "span " << k.span << ", wide";
    if (range.proven && turned.proven) {
      EXPECT_EQ(range.low, turned.low) << "span " << k.span;
      EXPECT_EQ(range.high, turned.high) << "span " << k.span;
    }
    for (const auto& [c, proof, name] :
         {std::tuple{&tall, range, "tall"}, std::tuple{&wide, turned, "wide"}}) {
      if (!proof.proven) continue;
      // The first pull outside the proof's bounds, if any.
      std::string outside;
      for (int i = 0; i < n && outside.empty(); ++i) {
        for (int j = i + 1; j < n && outside.empty(); ++j) {
          const double dx = static_cast<double>(c->x[j]) - c->x[i],
                       dy = static_cast<double>(c->y[j]) - c->y[i];
          if (static_cast<double>(c->r[i]) + c->r[j] > std::sqrt(dx * dx + dy * dy)) continue;  // overlaps
          PairPull pull;
          ASSERT_TRUE(ComputePairPull(c->x[i], c->y[i], c->m[i], c->x[j], c->y[j], c->m[j], G, pull));
          for (const float a : {pull.ax, pull.ay, pull.bx, pull.by}) {
            const double size = std::fabs(a);
            if (a != 0.0f && (size < FLT_MIN || size < proof.low || size > proof.high))
              outside = "pair " + std::to_string(i) + ", " + std::to_string(j) + ": a pull of " + Hex(a);
          }
        }
      }
      EXPECT_EQ(outside, "") << name << ", span " << k.span << ": proven between " << proof.low << " and "
                             << proof.high;
    }
  }
}

}  // namespace
