// Drawing a frame of discs in a real window (under Xvfb: Mesa's software
// OpenGL), the program's way (every disc in one glMultiDrawArrays call) as
// "fast" against one SFML draw per disc as "plain", and whole frames of
// physics and drawing, the program's against the plain loops and draws.
// Skipped when no display can be opened.
// (One batch of separate triangles for all discs was tried too: under Mesa's
// llvmpipe it was slower than one draw per disc, 19.5 ms against 15.3 ms,
// for three times the vertices.)
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_tables.h"
#include "display/frame.h"
#include "display/platform.h"
#include "simulation/gravity_pass.h"
#include "simulation/move_pass.h"
#include "simulation/physics_step.h"
#include "simulation/random.h"
#include "simulation/reference_passes.h"
#include "simulation/scatter.h"

namespace {

PlanetTable table;
GameWindow window;
DiscBatch batch;
CameraView view;
PhysicsWorkspace physics;

bool OpenOnce() {
  static const bool open = [] {
    if (!DisplayReachable()) return false;
    OpenRunWindow(window, view);
    return true;
  }();
  return open;
}

constexpr DiscDrawing Way(bool fast) { return fast ? DiscDrawing::OneCall : DiscDrawing::OneByOne; }

// The grid spans 640 x 640 units from the origin: nearly all of it in view.
template <bool kFast>
void Draw(benchmark::State& state) {
  if (!OpenOnce()) {
    state.SkipWithError("no display");
    return;
  }
  FillGrid(table, window, static_cast<int>(state.range(0)));
  window.SetFrameTime(0.0f);
  MovePass(table);
  for (auto _ : state) DrawFrameAs(Way(kFast), window, view, table, batch);
}

// What a run of 1000 planets asked shows as its window opens: the program's
// own scatter (from a fixed seed) after its first frame's merges, in the
// view as opened (about a third of the discs in view), zoomed out ten
// notches (every disc in view) and zoomed in twenty (a few large discs).
template <bool kFast>
void DrawScatter(benchmark::State& state) {
  if (!OpenOnce()) {
    state.SkipWithError("no display");
    return;
  }
  const RunSettings settings{1000.0f, 20.0f, 1.0f, 2.0f};
  SetRandomSeed(7);
  table.count = kMaxPlanets;
  ScatterPlanets(table, settings, window);
  window.SetFrameTime(0.003f);
  StepPhysics(table, settings, physics);
  CameraView shown = view;
  if (state.range(0) == 1) shown.halfSize = view.halfSize / std::pow(0.9f, 10.0f);
  if (state.range(0) == 2) shown.halfSize = view.halfSize / std::pow(1.1f, 20.0f);
  for (auto _ : state) DrawFrameAs(Way(kFast), window, shown, table, batch);
  state.counters["discs"] = table.count;
}

// A whole frame as the program runs it: the physics, plain or the program's,
// then drawing and presenting, one disc at a time or all in one call, with
// every disc in view.
template <bool kFast>
void WholeFrame(benchmark::State& state) {
  if (!OpenOnce()) {
    state.SkipWithError("no display");
    return;
  }
  const RunSettings settings{1000.0f, 0.0f, 1.0f, 2.0f};
  FillGrid(table, window, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    window.SetFrameTime(0.0f);  // keeps the grid as it is
    if (kFast) {
      StepPhysics(table, settings, physics);
    } else {
      ReferenceStepPhysics(table, settings);
    }
    DrawFrameAs(Way(kFast), window, view, table, batch);
  }
}

}  // namespace

BENCHMARK_TEMPLATE(WholeFrame, false)
    ->Name("whole_frame/plain")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(WholeFrame, true)
    ->Name("whole_frame/fast")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// 0 discs: what clearing and presenting alone cost.
BENCHMARK_TEMPLATE(Draw, false)->Name("draw_frame/plain")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Draw, true)->Name("draw_frame/fast")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
// 0: as the window opens; 1: zoomed out, every disc in view; 2: zoomed in.
BENCHMARK_TEMPLATE(DrawScatter, false)
    ->Name("draw_scatter/plain")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(DrawScatter, true)
    ->Name("draw_scatter/fast")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
