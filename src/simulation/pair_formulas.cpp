#include "simulation/pair_formulas.h"

#include <cmath>

#include "display/frame.h"

namespace {

// The single-precision real nearest to one third, widened: a merged radius is
// never below the correctly rounded cube root, and at most one step above it.
constexpr double kCubeRootExponent = 0.3333333432674408;

}  // namespace

bool PlanetsOverlap(const PlanetTable& table, int k, int l, float& dx, float& dy) {
  const sf::Vector2f& a = table.planets[k].position;
  const sf::Vector2f& b = table.planets[l].position;
  dx = b.x - a.x;
  dy = b.y - a.y;
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  return static_cast<double>(table.radii[k]) + table.radii[l] > distance;
}

void MergePlanets(PlanetTable& table, int k, int l, float dx, float dy, float displayScale) {
  MiniPlanet& into = table.planets[k];
  const MiniPlanet& from = table.planets[l];
  const double mk = into.mass;
  const double ml = from.mass;
  const double total = mk + ml;
  const float vy = static_cast<float>((into.vy * mk + from.vy * ml) / total);
  const float vx = static_cast<float>((into.vx * mk + from.vx * ml) / total);
  into.SetVelocity(vx, vy);
  into.mass = static_cast<float>(mk + ml);
  // Centre of mass, from the differences taken before anything moved.
  into.position.x = static_cast<float>(into.position.x + (ml / into.mass) * dx);
  into.position.y = static_cast<float>(into.position.y + (ml / into.mass) * dy);

  const double rl = table.radii[l];
  const double rk = table.radii[k];
  const float cubeL = static_cast<float>(rl * (rl * rl));
  table.radii[k] = static_cast<float>(std::pow(cubeL + rk * (rk * rk), kCubeRootExponent));
  BuildPlanetDisc(table, k, displayScale);
  RemovePlanet(table, l);
}

bool ComputePairPull(float xa, float ya, float ma, float xb, float yb, float mb, double G, PairPull& pull) {
  const float dx = xb - xa;
  const float dy = yb - ya;
  const float d = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  const double A = mb * G;
  pull.ax = static_cast<float>(dx * A / d / d / d);
  pull.ay = static_cast<float>(A * dy / d / d / d);
  const double B = -G * ma;
  pull.bx = static_cast<float>(dx * B / d / d / d);
  pull.by = static_cast<float>(B * dy / d / d / d);
  return d != 0.0f && std::isfinite(pull.ax) && std::isfinite(pull.ay) && std::isfinite(pull.bx) &&
         std::isfinite(pull.by);
}
