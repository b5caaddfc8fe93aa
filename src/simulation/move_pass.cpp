/*
 * Advances the live planets by one frame, each disc following its planet.
 */
#include "simulation/move_pass.h"

void MovePass(PlanetTable& table) {
  for (int i = 0; i < table.count; ++i) {
    MiniPlanet& planet = table.planets[i];
    const double t = planet.window->FrameTime();
    // From x = 10 with vx = 4 and t = 0.5, x becomes 12.
    planet.position.x = static_cast<float>(planet.position.x + t * planet.vx);
    planet.position.y = static_cast<float>(planet.position.y + t * planet.vy);
    table.discs[i].setPosition(planet.position);
  }
}
