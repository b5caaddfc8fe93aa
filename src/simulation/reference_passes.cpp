/*
 * Merges overlapping planets, adds the pull of each pair to both velocities, then moves the
 * planets, all in place on one table. Merging comes first, so the later passes work on the reduced
 * count.
 */
#include "simulation/reference_passes.h"

#include "simulation/gravity_pass.h"
#include "simulation/move_pass.h"
#include "simulation/pair_formulas.h"

void ReferenceMergePass(PlanetTable& table, const RunSettings& settings) {
  for (int k = 0; k < table.count; ++k) {
    for (int l = k + 1; l < table.count; ++l) {
      // A merge refills slot l from the end of the table: test it again.
      float dx = 0.0f, dy = 0.0f;
      // The count is tested first because the merged slot may be the last: with l = 2 and count 3,
      // a merge leaves count 2 and the loop ends. Slots between k and l are not retested against k
      // in this pass.
      while (l < table.count && PlanetsOverlap(table, k, l, dx, dy)) {
        MergePlanets(table, k, l, dx, dy, settings.displayScale);
      }
    }
  }
}

void ReferenceGravityPass(PlanetTable& table, const RunSettings& settings) {
  for (int i = 0; i < table.count; ++i) {
    for (int j = i + 1; j < table.count; ++j) {
      MiniPlanet& a = table.planets[i];
      MiniPlanet& b = table.planets[j];
      PairPull pull;
      if (!ComputePairPull(a.position.x, a.position.y, a.mass, b.position.x, b.position.y, b.mass, settings.G,
                           pull)) {
        continue;
      }

      const double ta = a.window->FrameTime();
      // Each sum is rounded to float before the next pair adds to it, so changing the pair order
      // can change a velocity's last bits.
      const float avy = static_cast<float>(ta * pull.ay + a.vy);
      const float avx = static_cast<float>(ta * pull.ax + a.vx);
      a.SetVelocity(avx, avy);

      const double tb = b.window->FrameTime();
      const float bvy = static_cast<float>(tb * pull.by + b.vy);
      const float bvx = static_cast<float>(tb * pull.bx + b.vx);
      b.SetVelocity(bvx, bvy);
    }
  }
}

void ReferenceStepPhysics(PlanetTable& table, const RunSettings& settings) {
  ReferenceMergePass(table, settings);
  ReferenceGravityPass(table, settings);
  MovePass(table);
}
