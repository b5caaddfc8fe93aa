#pragma once

#include "simulation/planet_table.h"

// The merge pass's screen, on its own columns of the table's positions and
// radii: LoadMergeScreen copies a slot in (for every live slot before the
// pass, and again for each slot a merge rewrites); NextCandidate gives the
// first slot in [from, count) whose pair with k might overlap, or count.
void LoadMergeScreen(const PlanetTable& table, int slot);
int NextCandidate(const PlanetTable& table, int k, int from);
