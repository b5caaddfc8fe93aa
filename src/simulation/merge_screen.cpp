/*
 * Screens pairs on one shared copy of positions and radii; a slot changed without a new
 * LoadMergeScreen is screened with its old values.
 */
#include "simulation/merge_screen.h"

#include "simulation/kernels.h"

namespace {
MergeColumns columns;
}  // namespace

int NextCandidate(const PlanetTable& table, int k, int from) {
  return Kernels().nextCandidate(columns, k, from, table.count);
}

void LoadMergeScreen(const PlanetTable& table, int slot) {
  columns.x[slot] = table.planets[slot].position.x;
  columns.y[slot] = table.planets[slot].position.y;
  columns.r[slot] = table.radii[slot];
}
