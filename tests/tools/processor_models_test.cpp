// The row each kind of x86-64 processor takes, and the rows it refuses,
// tried under qemu-x86_64 with a model of each kind: this build's
// tarvennix-sim asked for its own choice (kernels --chosen) and for the rows
// it runs (kernels), each row forced on it (step --kernels=), and the unit
// tests' processor checks (ProcessorRow.*) run there too; all against what
// CPUID says under the same model (support/cpu_probe.cpp), not what the
// kernel table asks. A row the model lacks must be refused in one line with
// status 2, never started: its first AVX2 instruction would end the
// process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/kernel_paths.h"
#include "simulation/kernel_table.h"
#include "tools/sim_process.h"

namespace {

struct Model {
  const char* name;
  int avx2;     // 1: the processor it is named for has AVX2 and FMA, 0: it has not, -1: whatever qemu gives
  bool avx512;  // the processor it is named for has AVX-512
};
// Its name in a test's report, for gtest's parameter line.
void PrintTo(const Model& model, std::ostream* os) { *os << model.name; }

const Model kModels[] = {
    {"qemu64", 0, false},         // x86-64 as it began: SSE2 and no more
    {"Westmere", 0, false},       // SSE4.2, no AVX
    {"SandyBridge", 0, false},    // AVX without AVX2
    {"Opteron_G5", 0, false},     // AVX and FMA without AVX2
    {"Haswell", 1, false},        // AVX2 and FMA
    {"Icelake-Server", 1, true},  // AVX-512 beside them
    {"max", -1, false},           // everything this qemu's emulator has
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What the program wrote to standard error, without qemu's own warnings
// (the features of a model that its emulator leaves out).
std::string WithoutQemuWarnings(const std::string& err) {
  std::string kept;
  for (const std::string& line : Lines(err))
    if (line.rfind("qemu-x86_64: warning: ", 0) != 0) kept += line + "\n";
  return kept;
}

// A few planets, some merging, through a few frames: enough to run each
// row's merge screen and fast path.
std::string SmallRun() {
  std::ostringstream in;
  in << "24 1000 1\n";
  for (int i = 0; i < 24; ++i)
    in << (i % 6) * 7.5 << ' ' << (i / 6) * 6.25 << ' ' << (i % 3) - 1 << ' ' << (i % 5) - 2 << ' '
       << 1 + i % 3 << ' ' << (i % 7 == 0 ? 4 : 1) << '\n';
  in << "0.01 0.016 0.02\n";
  return in.str();
}

class ProcessorModels : public ::testing::TestWithParam<Model> {};

TEST_P(ProcessorModels, TakeTheirRowAndRefuseTheRowsTheyLack) {
  const Model& model = GetParam();
#if !defined(__x86_64__)
  GTEST_SKIP() << "the x86-64 processor models are tried with the x86-64 build";
#endif
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a build with AddressSanitizer does not run under qemu-x86_64 (reserving its shadow memory "
                  "ends it): the release build tries the models";
#endif
  if (SimIsOtherBuild())
    GTEST_SKIP() << "the models run this build's Linux driver, not the one TARVENNIX_SIM_EXE names";
  if (std::system("qemu-x86_64 --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "qemu-x86_64 is not installed (Debian's qemu-user): no processor model is tried";
  // No core file from a row that a fault lets start where it cannot run.
  const std::string qemu = std::string("ulimit -c 0; qemu-x86_64 -cpu ") + model.name + " ";

  // What the model has, as CPUID tells it there.
  const SimResult probe = RunProgram(qemu + TARVENNIX_CPU_PROBE, "");
  ASSERT_EQ(probe.status, 0) << probe.err;
  const std::vector<std::string> words = Lines(probe.out);
  const std::set<std::string> has(words.begin(), words.end());
  ASSERT_TRUE(has.count("x86")) << probe.out;
  const bool avx2 = has.count("avx2") && has.count("fma");
  if (model.avx2 >= 0)
    ASSERT_EQ(avx2, model.avx2 == 1) << "qemu's " << model.name
                                     << " is not the processor it is named for: " << probe.out;
  const bool avx512 = avx2 && has.count("avx512");
  const std::string expected = avx512 ? "avx512" : avx2 ? "avx2" : "sse2";
  // The AVX-512 rows want AVX-512 and AVX2, the AVX2 rows AVX2; the rest run
  // on any x86-64.
  const auto runsThere = [&](const std::string& name) {
    if (name.rfind("avx512", 0) == 0) return avx512;
    return name.rfind("avx2", 0) != 0 || avx2;
  };

  // The driver's own choice, and the rows it lists as running there.
  const SimResult chosen = RunProgram(qemu + TARVENNIX_SIM + " kernels --chosen", "");
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out, expected + "\n");
  std::string runs;
  for (KernelPath path : BuiltKernelPaths()) {
    const std::string name = KernelPathName(path);
    if (runsThere(name)) runs += name + "\n";
  }
  const SimResult listed = RunProgram(qemu + TARVENNIX_SIM + " kernels", "");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, runs);

  // Each row forced on it: the rows it runs step as its own choice does,
  // the others are refused in one line.
  const std::string input = SmallRun();
  const SimResult own = RunProgram(qemu + TARVENNIX_SIM + " step", input);
  ASSERT_EQ(own.status, 0) << own.err;
  for (KernelPath path : BuiltKernelPaths()) {
    const std::string name = KernelPathName(path);
    const SimResult forced = RunProgram(qemu + TARVENNIX_SIM + " step --kernels=" + name, input);
    if (runsThere(name)) {
      EXPECT_EQ(forced.status, 0) << name << ": " << forced.err;
      EXPECT_EQ(forced.out, own.out) << name;
    } else {
      EXPECT_EQ(forced.status, 2) << name
                                  << " (128 and more: ended by a signal, 132 by an illegal instruction)";
      EXPECT_EQ(forced.out, "") << name;
      EXPECT_EQ(WithoutQemuWarnings(forced.err),
                "tarvennix-sim: this processor cannot run the " + name + " kernels\n");
    }
  }

  // The unit tests' own checks of the row, in the process, on the model.
  const SimResult unit = RunProgram(qemu + TARVENNIX_UNIT_TESTS + " --gtest_filter='ProcessorRow.*'", "");
  EXPECT_EQ(unit.status, 0) << unit.out << unit.err;
  EXPECT_NE(unit.out.find("[  PASSED  ] 2 tests."), std::string::npos) << unit.out;

  if (model.avx512 && !has.count("avx512f"))
    GTEST_SKIP() << "qemu-x86_64 gives " << model.name
                 << " no AVX-512 (its emulator has none): tried as the AVX2 processor it gives";
}

INSTANTIATE_TEST_SUITE_P(, ProcessorModels, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             if (*p != '-') name += *p;
                           return name;
                         });

}  // namespace
