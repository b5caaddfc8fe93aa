#pragma once

// The one place that knows the processor. The kernels whose builds differ by
// CPU (the merge screen, the gravity pass's row loops and its fast path) are
// gathered in a table with one row per path; the processor's row is found
// once, from what the processor can do, and the program's physics workspace
// (physics_workspace.h) holds the row its passes run. Every row gives the
// same stored values bit for bit, so the choice is only about speed. The
// table itself is constant: nothing here changes once the program runs.
//
// The rows come from the list of targets (kernel_targets.h): after the
// baseline, each target's row, and its rows that only tests and benchmarks
// choose, with one of its fast path's specialisations left out so that a
// test or a benchmark reaches the general form on purpose (and a fault in
// either shows). A new target is a layer, a file of kernels and one line in
// that list (its header says how).

#include "simulation/kernel_targets.h"

struct ColumnBounds;
struct GravityColumns;
struct MergeColumns;

// Baseline: the portable build, for any CPU the compiler targets. Then for
// each target Name of the list: Name, its fast path; NameByConversion
// (targets with the split only), every velocity sum narrowed by conversion,
// none by the split; NameNoOwnBlock, a block's own pairs one at a time
// (PullTriangle).
enum class KernelPath {
  Baseline,
#define TARVENNIX_PATHS_OF(Name, name, where, runs, chosen, loops, bounds, split) \
  Name, TARVENNIX_IF_##split(Name##ByConversion, ) Name##NoOwnBlock,
  TARVENNIX_KERNEL_TARGETS(TARVENNIX_PATHS_OF)
#undef TARVENNIX_PATHS_OF
};

struct PhysicsKernels {
  KernelPath path;
  // The merge screen: the first slot l in [from, count) whose pair with k
  // might overlap, or count (merge_screen.h).
  int (*nextCandidate)(const MergeColumns& c, int k, int from, int count);
  // The general gravity path's two loops over a row (gravity_kernel_general.cpp):
  // the shortcut pulls of row i against j in [from, n), true when one may
  // differ from the divided pull; and v_j := t_j * b_j + v_j.
  bool (*approximateRow)(const float* x, const float* y, const double* A, int from, int n, float xi, float yi,
                         double B, float* ax, float* ay, float* bx, float* by);
  void (*pullHigherPlanets)(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                            float* vy);
  // The fast path for frames PullsStayInRange holds (range_proof.h), or
  // null where the path has none and every frame takes the general path;
  // a block it leaves to the general path runs the loops of row, the row it
  // is called through. And the bounds of the columns that the range proof
  // reads.
  bool (*pullAllPairs)(const PhysicsKernels& row, GravityColumns& c, int n, double G, bool stopAtOverlap,
                       bool splitChains);
  ColumnBounds (*columnBounds)(const GravityColumns& c, int n);
};

// The baseline row's loops (kernels_baseline.cpp), built for the processor
// the whole program is built for. The rows whose loops would be that same
// build (SSE2 on x86-64, NEON on aarch64, the portable and wasm rows: their
// loops are Baseline in the list) take these, and differ from the baseline
// only in their fast path.
int BaselineNextCandidate(const MergeColumns& c, int k, int from, int count);
bool BaselineApproximateRow(const float* x, const float* y, const double* A, int from, int n, float xi,
                            float yi, double B, float* ax, float* ay, float* bx, float* by);
void BaselinePullHigherPlanets(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                               float* vy);
// The same loops built for AVX2 and FMA (kernels_avx2.cpp, x86-64 only), the
// loops of the rows of the x86-64 targets that need AVX2.
int Avx2NextCandidate(const MergeColumns& c, int k, int from, int count);
bool Avx2ApproximateRow(const float* x, const float* y, const double* A, int from, int n, float xi, float yi,
                        double B, float* ax, float* ay, float* bx, float* by);
void Avx2PullHigherPlanets(const float* t, const float* bx, const float* by, int from, int n, float* vx,
                           float* vy);

// The row this processor takes: the fastest path it can run that is not
// test-only, found from the processor the first time it is asked.
const PhysicsKernels& ProcessorKernels();
// The row of path, for tests, benchmarks and the headless driver to give a
// workspace; null when this build has no such path or this processor cannot
// run it.
const PhysicsKernels* KernelsFor(KernelPath path);

// Every path this build has, in the table's order (the baseline first), and
// whether this processor can run one.
int BuiltKernelPathCount();
KernelPath BuiltKernelPath(int index);
bool KernelPathRuns(KernelPath path);

// The path's name, as tarvennix-sim's --kernels= takes it.
const char* KernelPathName(KernelPath path);
// The path named name ("baseline", "avx2", "neon-no-own-block") in this build; false for any other.
bool KernelPathFromName(const char* name, KernelPath& path);
