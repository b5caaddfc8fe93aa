#include "simulation/physics_step.h"

#include "simulation/gravity_pass.h"
#include "simulation/merge_pass.h"

void StepPhysics(PlanetTable& table, const RunSettings& settings) {
  MergePass(table, settings);
  GravityPass(table, settings);
  MovePass(table);
}
