#pragma once

#include "editions/game_window.h"
#include "simulation/planet_table.h"

// n planets on a square grid 20 units apart, radius 1: nothing merges.
void FillGrid(PlanetTable& table, GameWindow& window, int n);
// n planets in a tight random cluster: most of them merge in the first frame.
void FillCluster(PlanetTable& table, GameWindow& window, int n);
