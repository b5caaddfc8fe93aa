#pragma once

#include "simulation/planet_table.h"

// The merge and gravity passes written the plain way: one pair at a time, in
// slot order, each formula as it stands. The program runs the faster
// MergePass and GravityPass; these are what those are checked against, bit
// for bit, and measured against.
void ReferenceMergePass(PlanetTable& table, const RunSettings& settings);
void ReferenceGravityPass(PlanetTable& table, const RunSettings& settings);
