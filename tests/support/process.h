#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process with its standard input and output on pipes; standard error
// is passed through to the test's own.
class ChildProcess {
 public:
  // path is run with args; each environment entry is NAME=value, or NAME to
  // unset it. With crlf, the child ends its lines with CR LF (a Windows
  // program): Output() shows them as plain line ends and RawOutput() as sent.
  ChildProcess(const std::string& path, const std::vector<std::string>& environment = {},
               const std::vector<std::string>& args = {}, bool crlf = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Write(const std::string& text);
  void CloseInput();
  // Reads until the output read so far contains `text` at or after `from`;
  // false on timeout or end of output.
  bool WaitForOutput(const std::string& text, double seconds, std::size_t from = 0);
  const std::string& Output() const { return output_; }
  const std::string& RawOutput() const { return raw_; }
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
  std::string raw_;
  bool crlf_ = false;
  bool exited_ = false;
};

// Seconds on a monotonic clock.
double Now();
