#include "simulation/scatter.h"

#include <cmath>

#include "simulation/random.h"

void ScatterPlanets(PlanetTable& table, const RunSettings& settings, const FrameClock& window) {
  for (int i = 0; i < table.count; ++i) {
    MiniPlanet& planet = table.planets[i];
    planet.BindWindow(window);
    planet.mass = 1.0f;
    // Reseeding per planet makes each planet's draws depend on this value only.
    SetRandomSeed(static_cast<std::uint32_t>(RandomInt(0, 100000)));
    // The square root spreads planets evenly over the disc's area.
    const float distance = static_cast<float>(std::sqrt(static_cast<double>(RandomFloat(0.0f, 360000.0f))));
    // A whole number of radians, 0..600.
    const float angle = static_cast<float>(RandomInt(0, 600));
    planet.position.x = static_cast<float>(static_cast<double>(std::cos(angle)) * distance + 300.0);
    planet.position.y = static_cast<float>(static_cast<double>(std::sin(angle)) * distance + 300.0);
    const int vyDraw = RandomInt(-1, 1);
    const float s1 = static_cast<float>(vyDraw * static_cast<double>(settings.initialSpeed));
    const int vxDraw = RandomInt(-1, 1);
    const float s2 = static_cast<float>(vxDraw * static_cast<double>(settings.initialSpeed));
    planet.SetVelocity(s2, s1);
  }
  for (int j = 0; j < table.count; ++j) {
    table.radii[j] = settings.baseRadius;
    BuildPlanetDisc(table, j, settings.displayScale);
  }
}
