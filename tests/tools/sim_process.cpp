#include "tools/sim_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Drops the CR of every CR LF; false when some LF came without one.
bool FromCrLf(std::string& text) {
  std::string plain;
  bool all = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) all = false;
    plain += text[i];
  }
  text = plain;
  return all;
}

SimResult Run(const std::string& program, bool windows, const std::string& args, const std::string& input) {
  static int runs = 0;
  const std::string base =
      testing::TempDir() + "sim_" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
  std::ofstream(base + ".in", std::ios::binary) << input;
  const std::string command =
      program + " " + args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  const int raw = std::system(command.c_str());
  SimResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  if (windows) r.crlf = FromCrLf(r.out) & FromCrLf(r.err);
  for (const char* suffix : {".in", ".out", ".err"}) std::remove((base + suffix).c_str());
  return r;
}

}  // namespace

bool SimIsWindows() { return std::getenv("TARVENNIX_SIM_EXE") != nullptr; }

SimResult RunSim(const std::string& args, const std::string& input) {
  if (!SimIsWindows()) return RunLinuxSim(args, input);
  return Run(std::string("wine ") + std::getenv("TARVENNIX_SIM_EXE"), true, args, input);
}

SimResult RunLinuxSim(const std::string& args, const std::string& input) {
  return Run(TARVENNIX_SIM, false, args, input);
}
