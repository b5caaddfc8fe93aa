#pragma once

#include "simulation/gravity_columns.h"
#include "simulation/kernel_table.h"
#include "simulation/merge_screen.h"
#include "simulation/planet_table.h"

// What the physics passes work with besides the table: the kernel row they
// run and the memory they work in. The program makes one, in its state
// (run_loop.h's ProgramState), and hands it to every frame's StepPhysics; the
// headless driver, the tests and the benchmarks make their own. Nothing in
// it carries a value from one pass to the next but the row: the passes
// write every column before they read it.
//
// It is large (the gravity pass's columns are some 400 KB): keep it static
// or on the heap, never on a thread's stack.
//
// How tested: tests/simulation/physics_workspace_test.cpp gives workspaces
// copies of the rows whose entries count their calls, and checks that every
// pass (the fast path's blocks left to the general path included) runs the
// row of the workspace it is given, two workspaces side by side.
struct PhysicsWorkspace {
  // The kernel row every pass runs: the processor's own, unless a test, a
  // benchmark or the headless driver puts another here (KernelsFor). Never
  // null.
  const PhysicsKernels* kernels = &ProcessorKernels();
  // The gravity pass's columns (gravity_pass.cpp, its kernels).
  GravityColumns gravity;
  // The merge pass's: its screen's copy of the positions and radii
  // (merge_screen.h), and for each slot whose disc it shows at the end
  // (merge_pass.cpp).
  MergeColumns screen;
  int discFrom[kMaxPlanets];
};
