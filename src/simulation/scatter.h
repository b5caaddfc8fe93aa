#pragma once

#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

// Fills slots 0..count-1: each planet bound to the window, of mass 1, strewn
// over a disc of radius 600 about (300, 300) with one of nine starting
// velocities; then every radius set to baseRadius and every disc built.
// Each planet takes exactly five rand() results.
void ScatterPlanets(PlanetTable& table, const RunSettings& settings, const FrameClock& window);
