/*
 * Runs a program through the shell with its input, output and errors in temporary files, and
 * returns its exit status and text. RunSim reads TARVENNIX_SIM_EXE on each call to choose the
 * driver. Every route ends in Run, which blocks until the command is done.
 */
#include "tools/sim_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/line_ends.h"

namespace {

// A file that cannot be opened reads as empty text.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

SimResult Run(const std::string& program, bool windows, const std::string& args, const std::string& input) {
  static int runs = 0;
  // The process id keeps test processes running side by side apart, the counter the runs within
  // one: process 812's second run uses sim_812_2.in.
  const std::string base =
      testing::TempDir() + "sim_" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
  // The unnamed stream closes at the end of this statement, so the input is on disk before the
  // shell opens it.
  std::ofstream(base + ".in", std::ios::binary) << input;
  const std::string command =
      program + " " + args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  const int raw = std::system(command.c_str());
  SimResult r;
  // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  if (windows) {
    bool outCrLf = false, errCrLf = false;
    r.out = FromCrLf(r.out, &outCrLf);
    r.err = FromCrLf(r.err, &errCrLf);
    r.crlf = outCrLf && errCrLf;
  }
  for (const char* suffix : {".in", ".out", ".err"}) std::remove((base + suffix).c_str());
  return r;
}

}  // namespace

bool SimIsOtherBuild() { return std::getenv("TARVENNIX_SIM_EXE") != nullptr; }

bool SimIsWindows() {
  if (!SimIsOtherBuild()) return false;
  const std::string exe = std::getenv("TARVENNIX_SIM_EXE");
  // The length test comes first because size() - 4 would wrap round on a shorter name.
  return exe.size() > 4 && exe.compare(exe.size() - 4, 4, ".exe") == 0;
}

SimResult RunSim(const std::string& args, const std::string& input) {
  if (!SimIsOtherBuild()) return RunLinuxSim(args, input);
  const std::string exe = std::getenv("TARVENNIX_SIM_EXE");
  if (!SimIsWindows()) return Run(exe, false, args, input);
  // Now and then (about once in thousands of starts, seen under load) wine
  // ends with status 1 before the program has written a byte: the program
  // never ran. Such a start is tried again; a program that fails writes its
  // reason, or fails every time.
  SimResult r;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    r = Run("wine " + exe, true, args, input);
    // A refusal with status 2 and a message returns at once; a third silent failure is returned as
    // it is.
    if (r.status == 0 || !r.out.empty() || !r.err.empty()) break;
    std::fprintf(stderr, "wine ended with status %d having run nothing (start %d); starting again\n",
                 r.status, attempt);
  }
  return r;
}

SimResult RunProgram(const std::string& command, const std::string& input) {
  // The redirections are appended to command, so in a pipeline they would apply to its last
  // program only.
  return Run(command, false, "", input);
}

SimResult RunLinuxSim(const std::string& args, const std::string& input) {
  return Run(TARVENNIX_SIM, false, args, input);
}
