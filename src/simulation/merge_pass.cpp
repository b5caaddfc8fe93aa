#include "simulation/merge_pass.h"

#include "simulation/merge_screen.h"
#include "simulation/physics_workspace.h"

// The pass merges exactly the pairs the plain pair loop merges
// (ReferenceMergePass), in the same order, with the same arithmetic, and
// leaves every disc as that loop leaves it. What it saves:
// - the square root of every pair that is far apart: the screen
//   (merge_screen.cpp) passes over them many pairs a step, and only the pairs
//   it passes take the exact test;
// - the discs' work. The plain loop rebuilds a merged planet's disc at each
//   of its merges and copies a disc (about 1 KB) at each removal. Here the
//   pass notes, for each slot, whose disc it will show (the workspace's
//   discFrom), and at the end rebuilds each merged planet's disc once, with
//   its final radius, and copies each moved disc once.

namespace {

// discFrom[s]: the slot whose disc (as it was when the pass began) slot s
// shows at its end, or kRebuild for a planet that merged. A planet only ever
// moves down the table (RemovePlanet fills a slot from the last one), so
// discFrom[s] >= s, and copying in increasing s reads each disc before it
// is overwritten.
constexpr int kRebuild = -1;

}  // namespace

void MergePass(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work) {
  const PhysicsKernels& kernels = *work.kernels;
  MergeColumns& screen = work.screen;
  int* const discFrom = work.discFrom;
  for (int i = 0; i < table.count; ++i) {
    LoadMergeScreen(screen, table, i);
    discFrom[i] = i;
  }
  bool merged = false;
  for (int k = 0; k < table.count; ++k) {
    for (int l = NextCandidate(kernels, screen, table, k, k + 1); l < table.count;
         l = NextCandidate(kernels, screen, table, k, l + 1)) {
      // A merge refills slot l from the end of the table: test it again.
      float dx = 0.0f, dy = 0.0f;
      while (l < table.count && PlanetsOverlap(table, k, l, dx, dy)) {
        MergeIntoLower(table, k, l, dx, dy);
        discFrom[k] = kRebuild;
        const int moved = RemovePlanetRecord(table, l);
        if (moved >= 0) discFrom[l] = discFrom[moved];
        merged = true;
        LoadMergeScreen(screen, table, k);
        if (l < table.count) LoadMergeScreen(screen, table, l);
      }
    }
  }
  if (!merged) return;
  for (int s = 0; s < table.count; ++s) {
    if (discFrom[s] == kRebuild) {
      BuildPlanetDisc(table, s, settings.displayScale);
    } else if (discFrom[s] != s) {
      table.discs[s] = table.discs[discFrom[s]];
    }
  }
}
