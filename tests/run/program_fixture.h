#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/console_texts.h"
#include "support/process.h"
#include "support/x11_harness.h"

// The Windows build under Wine instead of the Linux program, when
// TARVENNIX_PROGRAM_EXE names it; the Linux program otherwise.
inline const char* WindowsProgram() { return std::getenv("TARVENNIX_PROGRAM_EXE"); }
#define SKIP_FOR_THE_WINDOWS_BUILD(why) \
  if (WindowsProgram()) GTEST_SKIP() << why

// The real program, started as a user starts it, on the test's X server.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.Connected()) << "no X server: run under tests/support/with_xvfb.sh"; }

  void Start() {
    if (WindowsProgram()) {
      program = std::make_unique<ChildProcess>("wine", std::vector<std::string>{},
                                               std::vector<std::string>{WindowsProgram()}, true);
    } else {
      program = std::make_unique<ChildProcess>(TARVENNIX_BINARY);
    }
  }

  // Answers the dialogue and waits for the run's window; returns its handle.
  unsigned long StartRun(const std::string& answers) {
    const std::size_t from = program->Output().size();
    program->Write(answers);
    EXPECT_TRUE(program->WaitForOutput(texts::kPause, 10.0, from)) << program->Output();
    const unsigned long window = x.WaitForWindow("Tarvennix", 20.0);
    EXPECT_NE(window, 0u);
    if (window != 0) origin = x.ClientOrigin(window);
    return window;
  }

  void PointerAt(int clientX, int clientY) { x.MovePointer(origin.x + clientX, origin.y + clientY); }

  XServer x;
  std::unique_ptr<ChildProcess> program;
  Point origin;
  unsigned long window_ = 0;
};
