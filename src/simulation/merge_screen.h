#pragma once

#include "simulation/planet_table.h"

// The merge pass's screen: which pairs might overlap, found on columns of
// floats many pairs a step, so that only those take the exact test.
//
// What it computes. For a planet k and the slots after it, the first slot l
// whose pair passes (rk + rl)^2 * (1 + 2^-18) + 2^-100 >= dx^2 + dy^2 in
// float, with rk + rl not negative: a pair whose squared distance is tiny
// (below 2^-100) always passes.
//
// Why it is exact. It decides nothing itself: the pass still tests every
// pair it passes with the exact test in double. It only must never turn away
// a pair that the exact test would merge, and its margin is far wider than
// the few parts in 2^23 by which its float roundings can differ from the
// double ones; below the tiny square float loses the precision to tell, so
// such pairs always pass. A pair with a distance or radius that is not a
// number fails the screen, as it fails the exact test.
//
// How it is tested. tests/simulation/fast_passes_test.cpp runs the merge
// pass on every kernel path against the plain pair loop, bit for bit, on
// pairs whose radii add up to their distance give or take one step of a
// float, on dense clusters that merge a lot, and on pairs beyond the range
// of floats.

// Chosen so that the screen in float never turns away a pair the exact test
// in double would merge: its roundings are a few parts in 2^23.
constexpr float kScreenMargin = 1.0f + 0x1p-18f;
// Below this squared distance the float screen could lose its precision.
constexpr float kTinySquare = 0x1p-100f;

// The screen's own copy of the table's positions and radii, by slot.
struct MergeColumns {
  alignas(32) float x[kMaxPlanets];
  alignas(32) float y[kMaxPlanets];
  alignas(32) float r[kMaxPlanets];
};

struct PhysicsKernels;

// Copies a slot of the table into the screen's columns: for every live slot
// before the pass, and again for each slot a merge rewrites.
void LoadMergeScreen(MergeColumns& screen, const PlanetTable& table, int slot);
// The first slot in [from, table.count) whose pair with k might overlap, or
// table.count, by the screen of the row kernels on the columns as loaded.
int NextCandidate(const PhysicsKernels& kernels, const MergeColumns& screen, const PlanetTable& table, int k,
                  int from);
