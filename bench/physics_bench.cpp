// One frame's physics (merge, gravity, move) at several planet counts, the
// plain pair loops against the program's passes, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/bench_tables.h"
#include "simulation/gravity_pass.h"
#include "simulation/kernel_table.h"
#include "simulation/physics_step.h"
#include "simulation/physics_workspace.h"
#include "simulation/random.h"
#include "simulation/reference_passes.h"
#include "simulation/scatter.h"

// The tables hold kMaxPlanets planets: a benchmark that asks for more is
// a mistake, stopped here before it writes past them.
void CheckCount(int n) {
  if (n >= 1 && n <= kMaxPlanets) return;
  std::fprintf(stderr, "tarvennix_bench: %d planets asked for; a table holds 1 to %d\n", n, kMaxPlanets);
  std::exit(2);
}

void FillGrid(PlanetTable& table, GameWindow& window, int n) {
  CheckCount(n);
  table.count = n;
  const int side = 32;
  for (int i = 0; i < n; ++i) {
    MiniPlanet& p = table.planets[i];
    p.position = Vector2f(static_cast<float>(i % side) * 20.0f + 0.37f * static_cast<float>(i % 7),
                          static_cast<float>(i / side) * 20.0f + 0.11f * static_cast<float>(i % 5));
    p.SetVelocity(0.0f, 0.0f);
    p.mass = 1.0f;
    p.BindWindow(window);
    table.radii[i] = 1.0f;
    BuildPlanetDisc(table, i, 2.0f);
  }
}

void FillCluster(PlanetTable& table, GameWindow& window, int n) {
  std::mt19937 rng(7);
  std::normal_distribution<float> position(300.0f, 25.0f);
  CheckCount(n);
  table.count = n;
  for (int i = 0; i < n; ++i) {
    MiniPlanet& p = table.planets[i];
    p.position = Vector2f(position(rng), position(rng));
    p.SetVelocity(0.0f, 0.0f);
    p.mass = 1.0f;
    p.BindWindow(window);
    table.radii[i] = 2.0f;
    BuildPlanetDisc(table, i, 2.0f);
  }
}

namespace {

PlanetTable table;
PlanetTable start;
GameWindow window;
PhysicsWorkspace physics;
const RunSettings kSettings{1000.0f, 0.0f, 1.0f, 2.0f};

// The plain pair loops, the program's passes (on AVX-512 where the processor
// has it), the program's passes on the AVX2 path, on the SSE2 path (what an x86-64 processor without AVX2 runs) and on the baseline
// kernels (what a processor that is neither x86-64 nor aarch64 runs), and on
// the AVX2 path with one of its specialisations left out (kernel_table.h), to
// show what each gains.
enum class Build { Plain, Fast, FastAvx2, FastSse2, FastBaseline, ByConversion, NoOwnBlock };

constexpr KernelPath PathOf(Build build) {
  switch (build) {
    case Build::FastAvx2:
      return KernelPath::Avx2;
    case Build::FastSse2:
      return KernelPath::Sse2;
    case Build::FastBaseline:
      return KernelPath::Baseline;
    case Build::ByConversion:
      return KernelPath::Avx2ByConversion;
    case Build::NoOwnBlock:
      return KernelPath::Avx2NoOwnBlock;
    default:
      return KernelPath::Avx2;
  }
}
// The kernels of the build, put into the workspace; false (and the
// benchmark skipped) where this processor or build has no such path.
template <Build kBuild>
bool UsePath(benchmark::State& state) {
  const PhysicsKernels* kernels =
      kBuild == Build::Plain || kBuild == Build::Fast ? &ProcessorKernels() : KernelsFor(PathOf(kBuild));
  // A specialisation left out of the processor's own row: AVX-512's where it runs.
  if (kBuild == Build::ByConversion && KernelPathRuns(KernelPath::Avx512ByConversion))
    kernels = KernelsFor(KernelPath::Avx512ByConversion);
  if (kBuild == Build::NoOwnBlock && KernelPathRuns(KernelPath::Avx512NoOwnBlock))
    kernels = KernelsFor(KernelPath::Avx512NoOwnBlock);
  physics.kernels = kernels != nullptr ? kernels : &ProcessorKernels();
  if (kernels == nullptr) state.SkipWithError("no such kernel path here");
  return kernels != nullptr;
}

template <Build kBuild>
void Frame(PlanetTable& t) {
  if (kBuild != Build::Plain) {
    StepPhysics(t, kSettings, physics);
  } else {
    ReferenceStepPhysics(t, kSettings);
  }
}

// Spread out: every frame tests and pulls every pair. FrameTime 0 keeps the
// table as it is from one iteration to the next. kMixedMasses: masses of 1
// to 4, as a run has them after its first merges; otherwise every mass is 1,
// as until then. The fast path takes both the same way.
template <Build kBuild, bool kMixedMasses = false>
void SpreadFrame(benchmark::State& state) {
  if (!UsePath<kBuild>(state)) return;
  FillGrid(table, window, static_cast<int>(state.range(0)));
  if (kMixedMasses)
    for (int i = 0; i < table.count; ++i) table.planets[i].mass = static_cast<float>(i % 4 + 1);
  window.SetFrameTime(0.0f);
  for (auto _ : state) {
    Frame<kBuild>(table);
    benchmark::DoNotOptimize(table.planets[0].vx);
  }
  state.counters["pairs"] = static_cast<double>(state.range(0)) * (state.range(0) - 1) / 2;
}

// A tight cluster: the first frame merges most of it. The table is set up
// again, untimed, before every frame.
template <Build kBuild>
void MergingFrame(benchmark::State& state) {
  if (!UsePath<kBuild>(state)) return;
  FillCluster(start, window, static_cast<int>(state.range(0)));
  window.SetFrameTime(0.01f);
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    table = start;
    state.ResumeTiming();
    Frame<kBuild>(table);
    left = table.count;
  }
  state.counters["left"] = left;
}

// The Windows C runtime's rand(), the generator of the Windows build:
// RAND_MAX 32767, state * 214013 + 2531011, bits 16 to 30.
std::uint32_t windowsState = 1;
int WindowsDraw() {
  windowsState = windowsState * 214013u + 2531011u;
  return static_cast<int>((windowsState >> 16) & 0x7FFF);
}
void WindowsSeed(std::uint32_t seed) { windowsState = seed; }

// What a user's run does: 1000 planets asked, G 1000, speed 20, radius 1,
// strewn by the program's own ScatterPlanets from a fixed seed, with this
// C library's generator (range(1) 0) or Windows' (1), then its first 300
// frames of 3 ms. Its stacked
// twins merge in the first frame, so the frames after it have unequal masses.
// The table is strewn again, untimed, before every run of 300 frames; the
// time is that of the 300 frames, frame_us that of one.
template <Build kBuild>
void RealRun(benchmark::State& state) {
  const RunSettings settings{1000.0f, 20.0f, 1.0f, 2.0f};
  constexpr int kFrames = 300;
  if (!UsePath<kBuild>(state)) return;
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    UseRandomSource(state.range(1) == 0 ? CLibraryRandom() : RandomSource{WindowsDraw, WindowsSeed, 32767});
    SetRandomSeed(static_cast<std::uint32_t>(state.range(0)));
    table.count = kMaxPlanets;
    ScatterPlanets(table, settings, window);
    UseRandomSource(CLibraryRandom());
    window.SetFrameTime(0.003f);
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      if (kBuild != Build::Plain) {
        StepPhysics(table, settings, physics);
      } else {
        ReferenceStepPhysics(table, settings);
      }
    }
    left = table.count;
  }
  state.counters["left"] = left;
  state.counters["frame_us"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_TEMPLATE(RealRun, Build::Plain)
    ->Name("real_run/plain")
    ->ArgsProduct({{3, 7}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RealRun, Build::Fast)
    ->Name("real_run/fast")
    ->ArgsProduct({{3, 7}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RealRun, Build::FastAvx2)
    ->Name("real_run/fast_avx2")
    ->ArgsProduct({{3, 7}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RealRun, Build::FastSse2)
    ->Name("real_run/fast_sse2")
    ->ArgsProduct({{3, 7}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RealRun, Build::FastBaseline)
    ->Name("real_run/fast_baseline")
    ->ArgsProduct({{3, 7}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::Plain)
    ->Name("frame/plain")
    ->DenseRange(100, 1000, 100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::Fast)
    ->Name("frame/fast")
    ->DenseRange(100, 1000, 100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::FastAvx2)
    ->Name("frame/fast_avx2")
    ->DenseRange(100, 1000, 100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::FastSse2)
    ->Name("frame/fast_sse2")
    ->DenseRange(100, 1000, 100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::FastBaseline)
    ->Name("frame/fast_baseline")
    ->DenseRange(100, 1000, 100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::Plain, true)
    ->Name("mixed_mass_frame/plain")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::Fast, true)
    ->Name("mixed_mass_frame/fast")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::FastAvx2, true)
    ->Name("mixed_mass_frame/fast_avx2")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::FastSse2, true)
    ->Name("mixed_mass_frame/fast_sse2")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(SpreadFrame, Build::FastBaseline, true)
    ->Name("mixed_mass_frame/fast_baseline")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MergingFrame, Build::Plain)
    ->Name("merging_frame/plain")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MergingFrame, Build::Fast)
    ->Name("merging_frame/fast")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MergingFrame, Build::FastAvx2)
    ->Name("merging_frame/fast_avx2")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MergingFrame, Build::FastSse2)
    ->Name("merging_frame/fast_sse2")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MergingFrame, Build::FastBaseline)
    ->Name("merging_frame/fast_baseline")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// What each specialisation of the AVX2 fast path gains: the real run and the
// grids with it left out.
#define TARVENNIX_VARIANT(build, name)         \
  BENCHMARK_TEMPLATE(RealRun, build)           \
      ->Name("real_run/" name)                 \
      ->ArgsProduct({{3, 7}, {0, 1}})          \
      ->Unit(benchmark::kMicrosecond);         \
  BENCHMARK_TEMPLATE(SpreadFrame, build)       \
      ->Name("frame/" name)                    \
      ->Arg(100)                               \
      ->Arg(300)                               \
      ->Arg(1000)                              \
      ->Unit(benchmark::kMicrosecond);         \
  BENCHMARK_TEMPLATE(SpreadFrame, build, true) \
      ->Name("mixed_mass_frame/" name)         \
      ->Arg(1000)                              \
      ->Unit(benchmark::kMicrosecond)
TARVENNIX_VARIANT(Build::ByConversion, "by_conversion");
TARVENNIX_VARIANT(Build::NoOwnBlock, "no_own_block");
