#include "simulation/gravity_pass.h"

#include <cmath>

void GravityPass(PlanetTable& table, const RunSettings& settings) {
  const double G = settings.G;
  for (int i = 0; i < table.count; ++i) {
    for (int j = i + 1; j < table.count; ++j) {
      MiniPlanet& a = table.planets[i];
      MiniPlanet& b = table.planets[j];
      const float dx = b.position.x - a.position.x;
      const float dy = b.position.y - a.position.y;
      const float d = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));

      // Pull on a towards b, and on b towards a; evaluated left to right.
      const double A = b.mass * G;
      const float ax = static_cast<float>(dx * A / d / d / d);
      const float ay = static_cast<float>(A * dy / d / d / d);
      const double B = -G * a.mass;
      const float bx = static_cast<float>(dx * B / d / d / d);
      const float by = static_cast<float>(B * dy / d / d / d);

      // A pair on top of each other (or so close that a pull overflows) would
      // turn both velocities, and within two frames the whole run, into NaN.
      // Leave it alone: it overlaps, so the next merge pass fuses it.
      if (d == 0.0f || !std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
        continue;
      }

      const double ta = a.window->FrameTime();
      const float avy = static_cast<float>(ta * ay + a.vy);
      const float avx = static_cast<float>(ta * ax + a.vx);
      a.SetVelocity(avx, avy);

      const double tb = b.window->FrameTime();
      const float bvy = static_cast<float>(tb * by + b.vy);
      const float bvx = static_cast<float>(tb * bx + b.vx);
      b.SetVelocity(bvx, bvy);
    }
  }
}

void MovePass(PlanetTable& table) {
  for (int i = 0; i < table.count; ++i) {
    MiniPlanet& planet = table.planets[i];
    const double t = planet.window->FrameTime();
    planet.position.x = static_cast<float>(planet.position.x + t * planet.vx);
    planet.position.y = static_cast<float>(planet.position.y + t * planet.vy);
    table.discs[i].setPosition(planet.position);
  }
}
