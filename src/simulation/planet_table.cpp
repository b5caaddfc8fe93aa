#include "simulation/planet_table.h"

void RemovePlanet(PlanetTable& table, int l) {
  --table.count;
  const int last = table.count;
  if (last == l) return;  // the copy would be onto itself
  table.planets[l] = table.planets[last];
  table.radii[l] = table.radii[last];
  table.discs[l] = table.discs[last];
}
