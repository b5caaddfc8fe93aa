/*
 * Keeps the live slots contiguous by filling a removed slot from the end, and rebuilds discs.
 */
#include "simulation/planet_table.h"

int RemovePlanetRecord(PlanetTable& table, int l) {
  --table.count;
  // With count 5 and l = 1, count becomes 4 and slot 4 is copied into slot 1.
  const int last = table.count;
  if (last == l) return -1;  // the copy would be onto itself
  table.planets[l] = table.planets[last];
  table.radii[l] = table.radii[last];
  return last;
}

void RemovePlanet(PlanetTable& table, int l) {
  const int moved = RemovePlanetRecord(table, l);
  // The source slot is now past count, but its disc is still intact to copy.
  if (moved >= 0) table.discs[l] = table.discs[moved];
}

void BuildPlanetDisc(PlanetTable& table, int slot, float displayScale) {
  table.discs[slot].Rebuild(table.radii[slot] * displayScale);
}
