// A long run pinned to one figure: a hash of every stored value of the final
// table, after thousands of frames with merges, from a fixed start. The
// figure was obtained once from the plain pair loops, so it catches a fault
// in a formula that the program's passes and the plain loops share, which
// comparing the two with each other cannot; and it is the same on every
// kernel path, every processor and every system the program is built for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "simulation/kernel_paths.h"
#include "simulation/physics_step.h"
#include "simulation/reference_passes.h"
#include "simulation/table_fixture.h"

namespace {

// 150 planets in three clusters, from raw generator bits (no distribution
// of the standard library, whose results differ between libraries).
void GoldenStart(PlanetTable& table, GameWindow& window) {
  std::mt19937 rng(20261222);
  auto unit = [&] { return static_cast<float>(rng() >> 8) * 0x1p-24f; };
  table.count = 150;
  for (int i = 0; i < table.count; ++i) {
    MiniPlanet& p = table.planets[i];
    const float cx = 200.0f * static_cast<float>(i % 3), cy = 90.0f * static_cast<float>(i % 2);
    // One draw a statement: the order of a call's arguments is the
    // compiler's to choose, and compilers for different processors differ.
    const float x = cx + 150.0f * unit() - 75.0f;
    const float y = cy + 150.0f * unit() - 75.0f;
    const float vx = 20.0f * unit() - 10.0f;
    const float vy = 20.0f * unit() - 10.0f;
    p.position = Vector2f(x, y);
    p.SetVelocity(vx, vy);
    p.mass = static_cast<float>(1 + i % 3);
    p.BindWindow(window);
    table.radii[i] = 0.2f + 0.5f * unit();
    BuildPlanetDisc(table, i, 2.0f);
  }
}

// FNV-1a over the bits of every stored value of each live slot.
std::uint64_t TableHash(const PlanetTable& table) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&](float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 4; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xFF)) * 0x100000001b3ull;
  };
  for (int i = 0; i < table.count; ++i) {
    const MiniPlanet& p = table.planets[i];
    for (float v :
         {p.position.x, p.position.y, p.vx, p.vy, p.mass, table.radii[i], table.discs[i].DrawnRadius(),
          table.discs[i].getPosition().x, table.discs[i].getPosition().y})
      add(v);
  }
  return hash;
}

constexpr int kFrames = 3000;
constexpr float kFrameTime = 0.004f;
// From the plain pair loops, once: ReferenceStepPhysics over the same frames.
constexpr int kGoldenCount = 19;
constexpr std::uint64_t kGoldenHash = 0x46ba5f32dc1eb514;

class GoldenRunTest : public OnEachKernelPath<> {
 protected:
  static PlanetTable table;
  GameWindow window;
  RunSettings settings{1000.0f, 0.0f, 1.0f, 2.0f};
};
PlanetTable GoldenRunTest::table;

TEST_P(GoldenRunTest, ThreeThousandFramesEndOnThePinnedTable) {
  GoldenStart(table, window);
  window.SetFrameTime(kFrameTime);
  for (int f = 0; f < kFrames; ++f) StepPhysics(table, settings, physics);
  EXPECT_EQ(table.count, kGoldenCount);
  EXPECT_EQ(TableHash(table), kGoldenHash) << std::hex << TableHash(table);
}

TEST(GoldenRun, ThePlainLoopsGiveThePinnedTable) {
  static PlanetTable table;
  GameWindow window;
  const RunSettings settings{1000.0f, 0.0f, 1.0f, 2.0f};
  GoldenStart(table, window);
  window.SetFrameTime(kFrameTime);
  for (int f = 0; f < kFrames; ++f) ReferenceStepPhysics(table, settings);
  EXPECT_EQ(table.count, kGoldenCount);
  EXPECT_EQ(TableHash(table), kGoldenHash) << std::hex << TableHash(table);
}

TARVENNIX_ON_EACH_KERNEL_PATH(GoldenRunTest);

}  // namespace
