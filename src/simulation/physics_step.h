#pragma once

#include "simulation/planet_table.h"

// One frame's physics, in the order the frame loop runs it: MergePass, then
// GravityPass, then MovePass. The program, its headless driver, the tests and
// the benchmarks all step through this one function.
void StepPhysics(PlanetTable& table, const RunSettings& settings);
