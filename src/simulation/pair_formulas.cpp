#include "simulation/pair_formulas.h"

#include <cmath>

namespace {

// The single-precision real nearest to one third, widened: a merged radius is
// never below the correctly rounded cube root, and at most one step above it.
constexpr double kCubeRootExponent = 0.3333333432674408;

}  // namespace

void MergePlanets(PlanetTable& table, int k, int l, float dx, float dy, float displayScale) {
  MergeIntoLower(table, k, l, dx, dy);
  BuildPlanetDisc(table, k, displayScale);
  RemovePlanet(table, l);
}

void MergeIntoLower(PlanetTable& table, int k, int l, float dx, float dy) {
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
}
