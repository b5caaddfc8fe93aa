// tarvennix-sim: the program's own table and passes, driven from the command
// line with no display (it links no display library: the planets are bound
// to a FrameClock of its own). Other tools compare its output bit for bit.
//
//   tarvennix-sim step [--kernels=PATH | --plain] < "count G displayScale  (x y vx vy mass radius)*count  t*"
//   tarvennix-sim scatter SEED COUNT initialSpeed baseRadius displayScale
//   tarvennix-sim kernels [--chosen]
//
// step and scatter write count, then a line per live slot:
//   x y vx vy mass radius discRadius discX discY   (each as a C99 hex float)
// and scatter one more line: the next value rand() returns. --kernels=PATH
// runs one path of the kernel table instead of the processor's choice: any
// row of the build that the processor runs (baseline, portable and the rows
// of the targets of kernel_targets.h: on x86-64 sse2, avx2 and avx512, on
// aarch64 neon, in the browser's edition wasm, each with its test-only rows
// such as avx2-by-conversion and avx2-no-own-block; `kernels` lists them).
// --plain runs the plain pair loops
// (reference_passes.h) in place of the program's passes; the results are the
// same to the bit either way. kernels writes the name of each path of this
// build that this processor runs, one a line, in the table's order: the
// --kernels= arguments that work here; with --chosen, only the name of the
// path the processor takes by itself at start-up (the program's own choice,
// which step takes without --kernels=).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "simulation/kernel_table.h"
#include "simulation/physics_step.h"
#include "simulation/random.h"
#include "simulation/reference_passes.h"
#include "simulation/scatter.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tarvennix-sim: %s\n", message.c_str());
  return 2;
}

// A value as strtof reads it, rounded to the nearest float; refused when it
// is not a number's whole text, or is a number (digits, not "inf") beyond
// the largest float. A value between the floats and zero rounds to a
// subnormal or to zero. C libraries say ERANGE for different cases of
// these (glibc for a subnormal, musl for zero but not for a hex number
// beyond the floats, Windows' for neither), so errno is not asked: the
// driver reads the same table the same way in every build.
bool ParseFloat(const std::string& token, float& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtof(token.c_str(), &end);
  const bool number = token.find_first_of("0123456789") != std::string::npos;
  return *end == '\0' && !(number && std::isinf(value));
}

bool ParseLong(const std::string& token, long long& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(token.c_str(), &end, 10);
  return *end == '\0' && errno != ERANGE;
}

bool ParseCount(const std::string& token, int& count) {
  long long value = 0;
  if (!ParseLong(token, value) || value < 1 || value > kMaxPlanets) return false;
  count = static_cast<int>(value);
  return true;
}

// A value as a C99 hex float. Every NaN is written "nan": C libraries spell
// it differently ("-nan" with glibc, "nan" with Windows' for the same bits),
// and processors differ in the sign of the NaN an operation makes (negative
// on x86, positive on ARM), so any other spelling would tell builds apart
// that compute the same.
void WriteValue(float value, char end) {
  if (std::isnan(value)) {
    std::printf("nan%c", end);
  } else {
    std::printf("%a%c", value, end);
  }
}

void WriteTable(const PlanetTable& table) {
  std::printf("%d\n", table.count);
  for (int i = 0; i < table.count; ++i) {
    const MiniPlanet& p = table.planets[i];
    const PlanetDisc& disc = table.discs[i];
    const float fields[] = {
        p.position.x,         p.position.y,        p.vx, p.vy, p.mass, table.radii[i], disc.RimVertex(0).x,
        disc.getPosition().x, disc.getPosition().y};
    for (int f = 0; f < 9; ++f) WriteValue(fields[f], f < 8 ? ' ' : '\n');
  }
}

int Step(PlanetTable& table, RunSettings& settings, FrameClock& window, PhysicsWorkspace& physics,
         bool plain) {
  std::istringstream input(std::string(std::istreambuf_iterator<char>(std::cin), {}));
  std::string token;
  auto next = [&](const char* what, float& value) -> bool {
    if (!(input >> token)) return false;
    if (!ParseFloat(token, value)) {
      std::fprintf(stderr, "tarvennix-sim: unreadable %s: '%s'\n", what, token.c_str());
      std::exit(2);
    }
    return true;
  };

  if (!(input >> token)) return Fail("missing count");
  if (!ParseCount(token, table.count))
    return Fail("count must be a whole number from 1 to " + std::to_string(kMaxPlanets) + ": '" + token +
                "'");
  if (!next("G", settings.G)) return Fail("missing G");
  if (!next("displayScale", settings.displayScale)) return Fail("missing displayScale");
  for (int i = 0; i < table.count; ++i) {
    MiniPlanet& p = table.planets[i];
    float vx = 0.0f, vy = 0.0f;
    if (!next("x", p.position.x) || !next("y", p.position.y) || !next("vx", vx) || !next("vy", vy) ||
        !next("mass", p.mass) || !next("radius", table.radii[i])) {
      return Fail("missing values for planet " + std::to_string(i));
    }
    p.SetVelocity(vx, vy);
    p.BindWindow(window);
    BuildPlanetDisc(table, i, settings.displayScale);
  }
  float t = 0.0f;
  while (next("frame time", t)) {
    window.SetFrameTime(t);
    if (plain) {
      ReferenceStepPhysics(table, settings);
    } else {
      StepPhysics(table, settings, physics);
    }
  }
  WriteTable(table);
  return 0;
}

int Scatter(int argc, char** argv, PlanetTable& table, RunSettings& settings, FrameClock& window) {
  if (argc != 7) return Fail("usage: tarvennix-sim scatter SEED COUNT initialSpeed baseRadius displayScale");
  long long seed = 0;
  if (!ParseLong(argv[2], seed) || seed < 0 || seed > 0xFFFFFFFFLL)
    return Fail(std::string("bad seed: '") + argv[2] + "'");
  if (!ParseCount(argv[3], table.count))
    return Fail("count must be a whole number from 1 to " + std::to_string(kMaxPlanets) + ": '" + argv[3] +
                "'");
  if (!ParseFloat(argv[4], settings.initialSpeed))
    return Fail(std::string("bad initialSpeed: '") + argv[4] + "'");
  if (!ParseFloat(argv[5], settings.baseRadius))
    return Fail(std::string("bad baseRadius: '") + argv[5] + "'");
  if (!ParseFloat(argv[6], settings.displayScale))
    return Fail(std::string("bad displayScale: '") + argv[6] + "'");
  SetRandomSeed(static_cast<std::uint32_t>(seed));
  ScatterPlanets(table, settings, window);
  WriteTable(table);
  std::printf("%d\n", std::rand());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  static PlanetTable table;
  static RunSettings settings;
  static FrameClock window;  // no window: FrameTime is set per frame
  static PhysicsWorkspace physics;
  if (argc >= 2 && std::strcmp(argv[1], "step") == 0) {
    bool plain = false;
    if (argc == 3 && std::strcmp(argv[2], "--plain") == 0) {
      plain = true;
    } else if (argc == 3 && std::strncmp(argv[2], "--kernels=", 10) == 0) {
      KernelPath path = KernelPath::Baseline;
      if (!KernelPathFromName(argv[2] + 10, path))
        return Fail(std::string("no such kernel path in this build: '") + (argv[2] + 10) + "'");
      physics.kernels = KernelsFor(path);
      if (physics.kernels == nullptr)
        return Fail(std::string("this processor cannot run the ") + KernelPathName(path) + " kernels");
    } else if (argc != 2) {
      return Fail("usage: tarvennix-sim step [--kernels=PATH | --plain]");
    }
    return Step(table, settings, window, physics, plain);
  }
  if (argc == 2 && std::strcmp(argv[1], "kernels") == 0) {
    for (int i = 0; i < BuiltKernelPathCount(); ++i)
      if (KernelPathRuns(BuiltKernelPath(i))) std::printf("%s\n", KernelPathName(BuiltKernelPath(i)));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "kernels") == 0 && std::strcmp(argv[2], "--chosen") == 0) {
    std::printf("%s\n", KernelPathName(physics.kernels->path));
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "scatter") == 0) return Scatter(argc, argv, table, settings, window);
  return Fail(
      "usage: tarvennix-sim step [--kernels=PATH | --plain] | tarvennix-sim scatter SEED COUNT initialSpeed "
      "baseRadius displayScale | tarvennix-sim kernels [--chosen]");
}
