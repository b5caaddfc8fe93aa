#pragma once

#include "simulation/physics_workspace.h"
#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

// One frame's physics, in the order the frame loop runs it: MergePass, then
// GravityPass, then MovePass. A frame in which no pair overlaps merges
// nothing, and its merge pass is left out (GravityPassIfNothingMerges says
// so); the stored values are those of the three passes either way. The
// program, its headless driver, the tests and the benchmarks all step
// through this one function, each with a workspace of its own: the passes
// run work's kernel row, in work's memory.
void StepPhysics(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work);
