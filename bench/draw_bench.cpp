// Drawing a frame of 1000 discs in a real window (under Xvfb: Mesa's software
// OpenGL), one SFML draw per disc, and whole frames of physics and drawing.
// Skipped when no display can be opened.
// (One batch of triangles for all discs was tried: under Mesa's llvmpipe it
// was slower, 19.5 ms against 15.3 ms, for three times the vertices.)
#include <benchmark/benchmark.h>

#include "bench/bench_tables.h"
#include "display/frame.h"
#include "display/platform.h"
#include "simulation/gravity_pass.h"
#include "simulation/physics_step.h"
#include "simulation/reference_passes.h"

namespace {

PlanetTable table;
GameWindow window;
DiscBatch batch;
CameraView view;

bool OpenOnce() {
  static const bool open = [] {
    if (!DisplayReachable()) return false;
    OpenRunWindow(window, view);
    return true;
  }();
  return open;
}

void Draw(benchmark::State& state) {
  if (!OpenOnce()) {
    state.SkipWithError("no display");
    return;
  }
  FillGrid(table, window, static_cast<int>(state.range(0)));
  window.SetFrameTime(0.0f);
  MovePass(table);
  // The grid spans 640 x 640 units from the origin: nearly all of it in view.
  for (auto _ : state) DrawFrame(window, view, table, batch);
}

// A whole frame as the program runs it: the physics, plain or the program's,
// then drawing and presenting, with every disc in view.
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
      StepPhysics(table, settings);
    } else {
      ReferenceStepPhysics(table, settings);
    }
    DrawFrame(window, view, table, batch);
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
BENCHMARK(Draw)->Name("draw_frame")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
