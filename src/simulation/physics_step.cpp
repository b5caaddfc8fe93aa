#include "simulation/physics_step.h"

#include "simulation/gravity_pass.h"
#include "simulation/merge_pass.h"
#include "simulation/move_pass.h"

void StepPhysics(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work) {
  // Most frames merge nothing; the gravity pass can tell, and then the merge
  // pass, which would only have looked, is left out.
  if (!GravityPassIfNothingMerges(table, settings, work)) {
    MergePass(table, settings, work);
    GravityPass(table, settings, work);
  }
  MovePass(table);
}
