#pragma once

#include "simulation/pair_formulas.h"
#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

struct PhysicsWorkspace;

// Merges every overlapping pair it meets, in slot order, into the lower slot:
// masses add, momentum and centre of mass are kept, and the radius becomes the
// cube root of the summed cubes. May lower count, never below 1. It runs the
// merge screen of work's kernel row, in work's memory.
void MergePass(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work);
