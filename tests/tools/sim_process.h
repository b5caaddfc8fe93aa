#pragma once

#include <string>

// tarvennix-sim run as a separate process, input from a file, output to
// files. The driver under test is this build's, or the other build that
// TARVENNIX_SIM_EXE names: the Windows one (a .exe, run under Wine; its lines
// end in CR LF, as on Windows, and are read back with plain line ends), or
// the aarch64 one (run under qemu, which the kernel starts for it).
struct SimResult {
  int status = -1;  // the exit status, or -1 when the process did not exit
  std::string out, err;
  bool crlf = false;  // Windows build only: every line end of out and err came as CR LF
};

SimResult RunSim(const std::string& args, const std::string& input);
// This build's driver, whichever driver is under test.
SimResult RunLinuxSim(const std::string& args, const std::string& input);
// Any program of this build, started as command (a program and its
// arguments, as a shell reads them), the same way.
SimResult RunProgram(const std::string& command, const std::string& input);
// True when TARVENNIX_SIM_EXE names another build.
bool SimIsOtherBuild();
bool SimIsWindows();
