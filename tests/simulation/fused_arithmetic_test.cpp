// Merges whose stored values a compiler would change by fusing a multiply and
// an add (a contracted a * b + c): the centre of mass x + (ml / m) * dx and
// the radius sum cubeL + rk * (rk * rk), whose products are not exact in
// double. The values are worked out in exact rational arithmetic by
// fused_merge_cases.py, beside this file, which prints both the value
// as written and the fused one. Every other product the physics adds to is of
// two floats, exact in double, so fusing it changes nothing.
#include <gtest/gtest.h>

#include "simulation/kernel_paths.h"
#include "simulation/merge_pass.h"
#include "simulation/reference_passes.h"
#include "simulation/table_fixture.h"

namespace {

struct FusedCase {
  const char* what;
  PlanetSpec k, l;
  float x, radius;  // as written; the fused value differs
};

// x_k = -x_l / 2 with masses 2 and 1, radii 1000 (merged: 2e9 to the power
// 0.3333333432674408, 0x1.3afaf6p+10): the true centre is 0, and the product
// (1/3) * dx is rounded to exactly -x_k when it is rounded before the add.
// Fused, the rounding of 1/3 is left over: -0x1.45f88p-46 in the first.
// The radii: the written and the fused sums lie on either side of a sum
// whose cube root is halfway between two floats (fused: 0x1.a96092p+1,
// 0x1.a83e1p+1, 0x1.a7f2bap+1).
const FusedCase kCases[] = {
    {"centre of mass",
     {-0x1.45f88p+8f, 0, 0, 0, 2, 1000},
     {0x1.45f88p+9f, 0, 0, 0, 1, 1000},
     0.0f,
     0x1.3afaf6p+10f},
    {"centre of mass",
     {-0x1.d51b28p+3f, 0, 0, 0, 2, 1000},
     {0x1.d51b28p+4f, 0, 0, 0, 1, 1000},
     0.0f,
     0x1.3afaf6p+10f},
    {"centre of mass",
     {-0x1.7d4248p+8f, 0, 0, 0, 2, 1000},
     {0x1.7d4248p+9f, 0, 0, 0, 1, 1000},
     0.0f,
     0x1.3afaf6p+10f},
    {"radius sum", {0, 0, 0, 0, 1, 0x1.a9609p+1f}, {0, 0, 0, 0, 1, 0x1.0eef9cp-9f}, 0.0f, 0x1.a9609p+1f},
    {"radius sum", {0, 0, 0, 0, 1, 0x1.a83e1p+1f}, {0, 0, 0, 0, 1, 0x1.8db726p-9f}, 0.0f, 0x1.a83e12p+1f},
    {"radius sum", {0, 0, 0, 0, 1, 0x1.a7f2b8p+1f}, {0, 0, 0, 0, 1, 0x1.a3cd8ep-9f}, 0.0f, 0x1.a7f2b8p+1f},
};

class FusedArithmeticTest : public OnEachKernelPath<> {
 protected:
  static PlanetTable table;
  GameWindow window;
  RunSettings settings{100.0f, 0.0f, 1.0f, 1.0f};
};
PlanetTable FusedArithmeticTest::table;

TEST_P(FusedArithmeticTest, MergesStoreTheProductRoundedBeforeTheAdd) {
  for (const FusedCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.what << ", r_k " << Hex(c.k.radius) << ", x_k " << Hex(c.k.x));
    for (bool plain : {false, true}) {
      SetUpTable(table, window, {c.k, c.l});
      if (plain) {
        ReferenceMergePass(table, settings);
      } else {
        MergePass(table, settings, physics);
      }
      ASSERT_EQ(table.count, 1);
      EXPECT_TRUE(SameBits(table.planets[0].position.x, c.x)) << (plain ? "plain loop" : "merge pass");
      EXPECT_TRUE(SameBits(table.radii[0], c.radius)) << (plain ? "plain loop" : "merge pass");
    }
  }
}

TARVENNIX_ON_EACH_KERNEL_PATH(FusedArithmeticTest);

}  // namespace
