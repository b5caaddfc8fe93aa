#pragma once

#include "simulation/pair_formulas.h"
#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

struct PhysicsWorkspace;

// One semi-implicit Euler step of length FrameTime, read through each planet's
// window: GravityPass changes every velocity by the pull of every other live
// planet (positions unchanged), then MovePass advances every position by the
// new velocity and places the disc there (move_pass.h). The gravity passes run the
// kernels of work's row, in work's columns.
void GravityPass(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work);
// GravityPass for a frame in which no pair overlaps, so that a merge pass
// before it would merge nothing: the fast path sees every pair's distance,
// the one the merge test compares, as it pulls. False, with the table
// untouched, as soon as a pair overlaps, or where the fast path cannot run
// (no such path on this processor, or a frame beyond its range proof): then
// the frame needs MergePass and GravityPass.
bool GravityPassIfNothingMerges(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work);
