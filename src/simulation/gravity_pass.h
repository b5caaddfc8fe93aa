#pragma once

#include "simulation/pair_formulas.h"
#include "simulation/planet_table.h"

// One semi-implicit Euler step of length FrameTime, read through each planet's
// window: GravityPass changes every velocity by the pull of every other live
// planet (positions unchanged), then MovePass advances every position by the
// new velocity and places the disc there.
void GravityPass(PlanetTable& table, const RunSettings& settings);
void MovePass(PlanetTable& table);
