// The passes run the kernel row of the workspace they are given, and only
// that: each row here is a copy of a real one whose entries count their
// calls before they call the real ones, so a pass that took its kernels
// from anywhere else (the processor's row, a row met earlier) leaves the
// counts where they were.
#include "simulation/physics_workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "simulation/gravity_pass.h"
#include "simulation/kernel_paths.h"
#include "simulation/merge_pass.h"
#include "simulation/physics_step.h"
#include "simulation/range_proof.h"
#include "simulation/reference_passes.h"
#include "simulation/table_fixture.h"

namespace {

struct CallCounts {
  int nextCandidate = 0, approximateRow = 0, pullHigherPlanets = 0, pullAllPairs = 0, columnBounds = 0;
  int Total() const {
    return nextCandidate + approximateRow + pullHigherPlanets + pullAllPairs + columnBounds;
  }
};

// A row that counts its calls into counts, each then made on real's entry;
// kWhich keeps two such rows apart. Its fast path hands on the row it is
// called through, so that a block it leaves to the general path counts too.
template <int kWhich>
struct CountingRow {
  static inline const PhysicsKernels* real = nullptr;
  static inline CallCounts counts;

  static int NextCandidate(const MergeColumns& c, int k, int from, int count) {
    ++counts.nextCandidate;
    return real->nextCandidate(c, k, from, count);
  }
  static bool ApproximateRow(const float* x, const float* y, const double* A, int from, int n, float xi,
                             float yi, double B, float* ax, float* ay, float* bx, float* by) {
    ++counts.approximateRow;
    return real->approximateRow(x, y, A, from, n, xi, yi, B, ax, ay, bx, by);
  }
  static void PullHigherPlanets(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                                float* vy) {
    ++counts.pullHigherPlanets;
    real->pullHigherPlanets(t, bx, by, from, n, vx, vy);
  }
  static bool PullAllPairs(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap,
                           bool splitChains) {
    ++counts.pullAllPairs;
    return real->pullAllPairs(row, c, n, G, stopAtOverlap, splitChains);
  }
  static ColumnBounds Bounds(const GravityColumns& c, int n) {
    ++counts.columnBounds;
    return real->columnBounds(c, n);
  }

  // The counting copy of row, its counts at zero.
  static PhysicsKernels Of(const PhysicsKernels& row) {
    real = &row;
    counts = CallCounts{};
    return {row.path,
            NextCandidate,
            ApproximateRow,
            PullHigherPlanets,
            row.pullAllPairs != nullptr ? PullAllPairs : nullptr,
            Bounds};
  }
};

class PhysicsWorkspaceTest : public OnEachKernelPath<> {
 protected:
  // Slow planets of masses 1 to 4 in a cluster: the first frames merge a
  // few, most frames merge nothing.
  void Cluster(PlanetTable& t, int count, std::mt19937& rng) {
    std::normal_distribution<float> position(0.0f, 30.0f);
    std::uniform_real_distribution<float> velocity(-3.0f, 3.0f), radius(0.3f, 0.6f);
    t.count = count;
    for (int i = 0; i < count; ++i) {
      MiniPlanet& p = t.planets[i];
      p.position = Vector2f(position(rng), position(rng));
      p.SetVelocity(velocity(rng), velocity(rng));
      p.mass = static_cast<float>(1 + rng() % 4);
      p.BindWindow(window);
      t.radii[i] = radius(rng);
      BuildPlanetDisc(t, i, settings.displayScale);
    }
  }

  void Place(PlanetTable& t, int slot, const PlanetSpec& s) {
    MiniPlanet& p = t.planets[slot];
    p.position = Vector2f(s.x, s.y);
    p.SetVelocity(s.vx, s.vy);
    p.mass = s.mass;
    p.BindWindow(window);
    t.radii[slot] = s.radius;
    BuildPlanetDisc(t, slot, settings.displayScale);
  }

  static PlanetTable table, other, plain;
  // The second workspace; the first is the fixture's physics.
  static PhysicsWorkspace second;
  GameWindow window;
  RunSettings settings{2000.0f, 0.0f, 1.0f, 2.0f};
};
PlanetTable PhysicsWorkspaceTest::table;
PlanetTable PhysicsWorkspaceTest::other;
PlanetTable PhysicsWorkspaceTest::plain;
PhysicsWorkspace PhysicsWorkspaceTest::second;

TEST_P(PhysicsWorkspaceTest, EveryPassRunsTheRowOfItsWorkspace) {
  const PhysicsKernels counting = CountingRow<0>::Of(*physics.kernels);
  physics.kernels = &counting;
  CallCounts& counts = CountingRow<0>::counts;
  const bool fastPath = counting.pullAllPairs != nullptr;

  // Frames that merge and frames that do not, through StepPhysics: the
  // result is the plain loops', and it came from this row.
  std::mt19937 rng(3);
  Cluster(table, 120, rng);
  plain = table;
  window.SetFrameTime(0.01f);
  int merges = 0, screened = 0;
  for (int f = 0; f < 60; ++f) {
    const int before = table.count, screens = counts.nextCandidate;
    StepPhysics(table, settings, physics);
    screened += counts.nextCandidate > screens;
    ReferenceStepPhysics(plain, settings);
    ASSERT_EQ(table.count, plain.count) << "frame " << f;
    for (int i = 0; i < table.count; ++i)
      ASSERT_TRUE(SamePlanet(table, i, SpecOf(plain, i))) << "frame " << f;
    merges += before - table.count;
  }
  EXPECT_GT(merges, 0);
  EXPECT_GT(screened, 0) << "the merge screen";
  // A frame in which nothing overlaps leaves out the merge pass when this
  // row's fast path has seen every pair: here some 25 of the 60.
  if (fastPath) {
    EXPECT_LT(screened, 50) << "frames that took the merge pass";
    EXPECT_GT(counts.pullAllPairs, 0) << "the fast path";
    EXPECT_GT(counts.columnBounds, 0) << "the range proof's bounds";
  } else {
    EXPECT_EQ(screened, 60) << "frames that took the merge pass";
    EXPECT_GT(counts.approximateRow, 0) << "the general path's rows";
    EXPECT_GT(counts.pullHigherPlanets, 0) << "the general path's higher planets";
  }

  // Two heavy planets one step of a float apart, their pull too large for
  // a float, among ordinary planets: on a row with a fast path, the fast
  // path takes the frame (the range proof leaves out a pair that overlaps)
  // and leaves the block of rows that holds the pair to the general path,
  // which must run this row's loops too. (Slots 0 and 12: the pair lies in
  // the first block's rectangle, past its own eight.)
  counts = CallCounts{};
  settings.G = 1e6f;
  table.count = 16;
  for (int i = 0; i < 16; ++i) {
    const float angle = 0.4f * static_cast<float>(i);
    Place(table, i,
          {40.0f * std::cos(angle) * (1 + i % 3), 40.0f * std::sin(angle) * (1 + i % 3), 0, 0, 1, 1});
  }
  Place(table, 0, {1, 1, 0, 0, 1e19f, 1});
  Place(table, 12, {0x1.000002p+0f, 1, 0, 0, 1e19f, 1});
  plain = table;
  GravityPass(table, settings, physics);
  ReferenceGravityPass(plain, settings);
  for (int i = 0; i < table.count; ++i) EXPECT_TRUE(SamePlanet(table, i, SpecOf(plain, i)));
  if (fastPath) EXPECT_EQ(counts.pullAllPairs, 1) << "the fast path";
  EXPECT_FALSE(std::isfinite(static_cast<float>(1e6 * 1e19 / 0x1p-46))) << "the pair's pull";
  EXPECT_GT(counts.approximateRow, 0) << "the general path's rows";
  EXPECT_GT(counts.pullHigherPlanets, 0) << "the general path's higher planets";
}

TEST_P(PhysicsWorkspaceTest, TwoWorkspacesOnTwoRowsStepSideBySide) {
  // The parameter's row in one workspace, the baseline in the other, each
  // counting apart: stepping one leaves the other's counts alone, and both
  // give the plain loops' tables.
  const PhysicsKernels& otherRow = *KernelsFor(KernelPath::Baseline);
  const PhysicsKernels firstCounting = CountingRow<0>::Of(*physics.kernels);
  const PhysicsKernels secondCounting = CountingRow<1>::Of(otherRow);
  physics.kernels = &firstCounting;
  second.kernels = &secondCounting;
  const CallCounts& firstCounts = CountingRow<0>::counts;
  const CallCounts& secondCounts = CountingRow<1>::counts;

  std::mt19937 rng(5);
  Cluster(table, 100, rng);
  other = table;
  plain = table;
  window.SetFrameTime(0.01f);
  for (int f = 0; f < 40; ++f) {
    const int firstBefore = firstCounts.Total(), secondBefore = secondCounts.Total();
    StepPhysics(table, settings, physics);
    ASSERT_GT(firstCounts.Total(), firstBefore) << "frame " << f;
    ASSERT_EQ(secondCounts.Total(), secondBefore) << "frame " << f;
    const int firstBetween = firstCounts.Total();
    StepPhysics(other, settings, second);
    ASSERT_GT(secondCounts.Total(), secondBefore) << "frame " << f;
    ASSERT_EQ(firstCounts.Total(), firstBetween) << "frame " << f;
    ReferenceStepPhysics(plain, settings);
    ASSERT_EQ(table.count, plain.count) << "frame " << f;
    ASSERT_EQ(other.count, plain.count) << "frame " << f;
    for (int i = 0; i < plain.count; ++i) {
      ASSERT_TRUE(SamePlanet(table, i, SpecOf(plain, i))) << "frame " << f;
      ASSERT_TRUE(SamePlanet(other, i, SpecOf(plain, i))) << "frame " << f;
    }
  }
  second.kernels = &ProcessorKernels();
}

TEST(PhysicsWorkspace, StartsOnTheProcessorsRowAndTakesOnlyRowsThatRunHere) {
  const auto work = std::make_unique<PhysicsWorkspace>();
  EXPECT_EQ(work->kernels, &ProcessorKernels());
  EXPECT_EQ(KernelsFor(ProcessorKernels().path), &ProcessorKernels());
  for (KernelPath path : BuiltKernelPaths()) {
    const PhysicsKernels* row = KernelsFor(path);
    EXPECT_EQ(row != nullptr, KernelPathRuns(path)) << KernelPathName(path);
    if (row != nullptr) EXPECT_EQ(row->path, path) << KernelPathName(path);
  }
}

TARVENNIX_ON_EACH_KERNEL_PATH(PhysicsWorkspaceTest);

}  // namespace
