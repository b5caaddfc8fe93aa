// Twenty runs of 1000 planets in one process: nothing grows from run to run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "run/program_fixture.h"

namespace {

// Returns the VmRSS figure of the process, or -1 if no such line can be read. The label is six
// characters long; stol skips the blanks after it and stops before the unit.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(ProgramTest, TwentyRunsInOneProcessKeepTheirMemory) {
  SKIP_FOR_THE_WINDOWS_BUILD("reads the process's memory from Linux's /proc");
  Start();
  std::vector<long> resident;
  for (int run = 1; run <= 20; ++run) {
    const unsigned long window = StartRun("1000 100 0 1 1\n");
    ASSERT_NE(window, 0u) << "run " << run;
    ASSERT_TRUE(ShowsARunsFrame(WaitForPicture(x, window, ShowsARunsFrame))) << "run " << run;
    // Taken before the close request, so the wait below can't be satisfied by the question of an
    // earlier run.
    const std::size_t from = program->Output().size();
    x.SendCloseRequest(window);
    ASSERT_TRUE(program->WaitForOutput(texts::kAgain, 20.0, from)) << "run " << run;
    ASSERT_TRUE(x.WaitUntilGone("Tarvennix", 5.0));
    // Sampled while the program waits at its question, before the answer lets it go on or exit.
    resident.push_back(ResidentKiB(program->Pid()));
    program->Write(run < 20 ? "d\n" : "n\n");
  }
  EXPECT_EQ(program->Wait(10.0), 0);
  std::printf("resident memory after each run (KiB):");
  for (long kib : resident) std::printf(" %ld", kib);
  std::printf("\n");
  // Run 2 is the baseline, so what the first run allocates once and keeps doesn't count as growth.
  EXPECT_LE(resident[19] - resident[1], 2048) << "grew from run 2 to run 20";
}

}  // namespace
