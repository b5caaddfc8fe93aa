#pragma once

#include "simulation/planet_table.h"
#include "simulation/reference_passes.h"

// Merges every overlapping pair it meets, in slot order, into the lower slot:
// masses add, momentum and centre of mass are kept, and the radius becomes the
// cube root of the summed cubes. May lower count, never below 1.
void MergePass(PlanetTable& table, const RunSettings& settings);
