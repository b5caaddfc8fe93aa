#pragma once

#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

// The merge and gravity passes written the plain way: one pair at a time, in
// slot order, with the formulas of pair_formulas.h as they stand. The program
// runs the faster MergePass and GravityPass; these loops are what those are
// checked against, bit for bit, and measured against. Their file is compiled
// without the vectorizer, so that the loops stay plain.

void ReferenceMergePass(PlanetTable& table, const RunSettings& settings);
void ReferenceGravityPass(PlanetTable& table, const RunSettings& settings);
// ReferenceMergePass, ReferenceGravityPass, then MovePass: a frame's physics
// as StepPhysics does it, the plain way.
void ReferenceStepPhysics(PlanetTable& table, const RunSettings& settings);
