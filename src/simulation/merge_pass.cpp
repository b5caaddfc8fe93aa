#include "simulation/merge_pass.h"

#include "simulation/merge_screen.h"

// The pass merges exactly the pairs the plain pair loop merges
// (ReferenceMergePass), in the same order, with the same arithmetic. What it
// saves is the square root of every pair that is far apart: the screen
// (merge_screen.cpp) passes over them many pairs a step, and only the pairs
// it passes take the exact test.

void MergePass(PlanetTable& table, const RunSettings& settings) {
  for (int i = 0; i < table.count; ++i) LoadMergeScreen(table, i);
  for (int k = 0; k < table.count; ++k) {
    for (int l = NextCandidate(table, k, k + 1); l < table.count; l = NextCandidate(table, k, l + 1)) {
      // A merge refills slot l from the end of the table: test it again.
      float dx = 0.0f, dy = 0.0f;
      while (l < table.count && PlanetsOverlap(table, k, l, dx, dy)) {
        MergePlanets(table, k, l, dx, dy, settings.displayScale);
        LoadMergeScreen(table, k);
        if (l < table.count) LoadMergeScreen(table, l);
      }
    }
  }
}
