// Drawing a frame of 1000 discs in a real window (under Xvfb: Mesa's software
// OpenGL), one SFML draw per disc. Skipped when no display can be opened.
// (One batch of triangles for all discs was tried: under Mesa's llvmpipe it
// was slower, 19.5 ms against 15.3 ms, for three times the vertices.)
#include <benchmark/benchmark.h>

#include "bench/bench_tables.h"
#include "display/display_check.h"
#include "display/frame.h"
#include "simulation/gravity_pass.h"

namespace {

PlanetTable table;
GameWindow window;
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
  for (auto _ : state) DrawFrame(window, view, table);
}

}  // namespace

// 0 discs: what clearing and presenting alone cost.
BENCHMARK(Draw)->Name("draw_frame")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
