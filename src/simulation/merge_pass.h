#pragma once

#include "simulation/planet_table.h"

// Merges every overlapping pair it meets, in slot order, into the lower slot:
// masses add, momentum and centre of mass are kept, and the radius becomes the
// cube root of the summed cubes. May lower count, never below 1.
void MergePass(PlanetTable& table, const RunSettings& settings);

// The pair test: true when r[k] + r[l] > distance. A distance that is not a
// number never merges. dx, dy receive the stored differences l - k.
bool PlanetsOverlap(const PlanetTable& table, int k, int l, float& dx, float& dy);
// Merges slot l into slot k with the differences of the test, then removes l.
void MergePlanets(PlanetTable& table, int k, int l, float dx, float dy, float displayScale);
