#include "simulation/gravity_pass.h"

#include "simulation/gravity_paths.h"
#include "simulation/kernel_table.h"
#include "simulation/physics_workspace.h"
#include "simulation/range_proof.h"

// The pass gives every stored value exactly as the plain pair loop would
// (ReferenceGravityPass). It gathers the records into columns of floats and
// takes one of two paths:
//
// - The kernel path's fast path, where it has one (on x86-64 with AVX2,
//   gravity_fast_path.h), for frames whose pulls PullsStayInRange shows
//   in advance to stay well inside the range of floats: nearly every frame
//   of a run.
// - The general path (gravity_kernel_general.cpp) for every other frame and
//   every processor.
//
// Then it hands each velocity back through SetVelocity. The columns and the
// kernel row are the workspace's.

namespace {

constexpr int kRowBlock = GravityColumns::kRowBlock;

// The table's values gathered into the columns, and the padding past them.
void Gather(const PlanetTable& table, double G, GravityColumns& c) {
  const int n = table.count;
  for (int i = 0; i < n; ++i) {
    const MiniPlanet& p = table.planets[i];
    c.x[i] = p.position.x;
    c.y[i] = p.position.y;
    c.m[i] = p.mass;
    c.r[i] = table.radii[i];
    c.t[i] = p.window->FrameTime();
    c.vx[i] = p.vx;
    c.vy[i] = p.vy;
    c.A[i] = p.mass * G;
    c.rd[i] = table.radii[i];
  }
  for (int i = n; i < n + GravityColumns::kPadding; ++i) {  // read ahead, never used
    c.x[i] = c.y[i] = 0.0f;
    c.A[i] = 0.0;
    c.rd[i] = std::nan("");
  }
}

// Whether the kernel path's fast path may take the frame, and whether its
// velocity sums may narrow by the split.
struct FastPath {
  bool runs = false;
  bool splitChains = false;
};
FastPath ProveFastPath(const PhysicsKernels& kernels, const GravityColumns& c, int n, double G) {
  if (kernels.pullAllPairs == nullptr) return {};
  const ColumnBounds bounds = kernels.columnBounds(c, n);
  const PullRange range = ProvePullRange(bounds, G);
  return {range.proven, ChainSumsNarrowBySplit(bounds, range, n)};
}

void HandBack(PlanetTable& table, const GravityColumns& c) {
  for (int i = 0; i < table.count; ++i) table.planets[i].SetVelocity(c.vx[i], c.vy[i]);
}

}  // namespace

void GravityPass(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work) {
  const int n = table.count;
  const double G = settings.G;
  GravityColumns& c = work.gravity;
  Gather(table, G, c);
  const PhysicsKernels& kernels = *work.kernels;
  const FastPath fast = ProveFastPath(kernels, c, n, G);
  if (fast.runs) {
    kernels.pullAllPairs(kernels, c, n, G, false, fast.splitChains);
  } else {
    for (int first = 0; first < n; first += kRowBlock)
      PullBlock(kernels, c, first, first + kRowBlock <= n ? kRowBlock : n - first, n, G);
  }
  HandBack(table, c);
}

bool GravityPassIfNothingMerges(PlanetTable& table, const RunSettings& settings, PhysicsWorkspace& work) {
  const int n = table.count;
  const double G = settings.G;
  GravityColumns& c = work.gravity;
  const PhysicsKernels& kernels = *work.kernels;
  if (kernels.pullAllPairs == nullptr) return false;
  Gather(table, G, c);
  const FastPath fast = ProveFastPath(kernels, c, n, G);
  if (!fast.runs || !kernels.pullAllPairs(kernels, c, n, G, true, fast.splitChains)) return false;
  HandBack(table, c);
  return true;
}
