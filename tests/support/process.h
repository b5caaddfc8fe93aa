#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process with its standard input and output on pipes; standard error
// is passed through to the test's own.
class ChildProcess {
 public:
  ChildProcess(const std::string& path, const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Write(const std::string& text);
  void CloseInput();
  // Reads until the output read so far contains `text` at or after `from`;
  // false on timeout or end of output.
  bool WaitForOutput(const std::string& text, double seconds, std::size_t from = 0);
  const std::string& Output() const { return output_; }
  // Waits for the exit; the exit status, or -1 on timeout (the child is
  // killed) or on death by a signal.
  int Wait(double seconds);
  pid_t Pid() const { return pid_; }

 private:
  bool ReadSome(int timeoutMs);
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string output_;
  bool exited_ = false;
};

// Seconds on a monotonic clock.
double Now();
