#pragma once

#include "simulation/planet_table.h"

// The second half of a frame's step, after the gravity pass has set the
// velocities: every live planet's position advances by its velocity times
// the FrameTime read through its window, each coordinate x + t * vx in
// double, stored as float, and its disc is placed at the new position.
void MovePass(PlanetTable& table);
