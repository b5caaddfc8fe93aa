/*
 * Fills the screen's columns slot by slot and searches them through a kernel row.
 */
#include "simulation/merge_screen.h"

#include "simulation/kernel_table.h"

int NextCandidate(const PhysicsKernels& kernels, const MergeColumns& screen, const PlanetTable& table, int k,
                  int from) {
  // Only count comes from the table: a slot changed since its load is screened on old values.
  return kernels.nextCandidate(screen, k, from, table.count);
}

void LoadMergeScreen(MergeColumns& screen, const PlanetTable& table, int slot) {
  screen.x[slot] = table.planets[slot].position.x;
  screen.y[slot] = table.planets[slot].position.y;
  screen.r[slot] = table.radii[slot];
}
