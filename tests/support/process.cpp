/*
 * Runs a program as a child with pipes on its standard input and output, and talks to it under
 * time limits. ReadSome alone takes bytes from the pipe; WaitForOutput and Wait call it in a loop
 * until their deadline. A descriptor of -1 marks a closed end, and exited_ records that the child
 * has been reaped, so the destructor does not signal its pid again.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/line_ends.h"

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& environment,
                           const std::vector<std::string>& args, bool crlf)
    : crlf_(crlf) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[0]);
    // If the child kept this write end of its own input, it would never see end of file after
    // CloseInput.
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    for (const std::string& setting : environment) {
      const std::size_t eq = setting.find('=');
      // Only the first '=' splits the entry, so A=b=c sets A to "b=c".
      if (eq == std::string::npos) {
        unsetenv(setting.c_str());
      } else {
        setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
      }
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(path.c_str(), argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied from
    // the parent by fork.
    _exit(127);
  }
  close(toChild[0]);
  // While the parent held this write end, reading from the child would never report end of output.
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  // With SIGPIPE ignored, writing to a child that has gone makes write fail and Write return,
  // instead of ending the test process.
  signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void ChildProcess::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool ChildProcess::ReadSome(int timeoutMs) {
  if (out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;  // nothing yet, still open
  char buffer[4096];
  const ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) {
    close(out_);
    out_ = -1;
    return false;
  }
  raw_.append(buffer, static_cast<std::size_t>(n));
  // The whole raw output is converted again each time, because a CR LF pair can be split between
  // two reads.
  output_ = crlf_ ? FromCrLf(raw_) : raw_;
  return true;
}

bool ChildProcess::WaitForOutput(const std::string& text, double seconds, std::size_t from) {
  const double end = Now() + seconds;
  for (;;) {
    if (output_.find(text, from) != std::string::npos) return true;
    if (Now() > end) return false;
    if (!ReadSome(10)) return output_.find(text, from) != std::string::npos;
  }
}

int ChildProcess::Wait(double seconds) {
  const double end = Now() + seconds;
  int status = 0;
  for (;;) {
    // Reading while waiting keeps the pipe from filling up; a child blocked on a full pipe would
    // never exit.
    ReadSome(10);
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      return -1;
    }
  }
  exited_ = true;
  // Collects what the child left in the pipe. ReadSome also returns true when nothing has arrived,
  // so the poll below is what ends the loop if the pipe stays open but silent.
  while (ReadSome(0)) {
    if (out_ < 0) break;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
