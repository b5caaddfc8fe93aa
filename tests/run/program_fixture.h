#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "support/console_texts.h"
#include "support/process.h"
#include "support/x11_harness.h"

// The program under test: this build's, or the one TARVENNIX_PROGRAM_EXE
// names: the Windows build (a .exe, run under Wine), the aarch64 build (run
// under qemu, which the kernel starts for it) or an installed package's.
inline std::string ProgramUnderTest() {
  const char* other = std::getenv("TARVENNIX_PROGRAM_EXE");
  return other != nullptr ? other : TARVENNIX_BINARY;
}
inline bool WindowsProgram() {
  const std::string program = ProgramUnderTest();
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}
#define SKIP_FOR_THE_WINDOWS_BUILD(why) \
  if (WindowsProgram()) GTEST_SKIP() << why

// Polls the window's picture until `shows` holds or the time is up; the last
// picture taken. A slow machine, Wine or an emulated processor draws later,
// never differently.
inline Image WaitForPicture(XServer& x, unsigned long window, const std::function<bool(const Image&)>& shows,
                            double seconds = 20.0) {
  Image picture = x.Capture(window);
  WaitUntil(
      [&] {
        picture = x.Capture(window);
        return shows(picture);
      },
      seconds);
  return picture;
}
// True when the picture is a run's frame: black discs on white, no trace of
// the grey start frames.
inline bool ShowsARunsFrame(const Image& picture) {
  if (picture.width == 0) return false;
  bool white = false;
  for (int y = 0; y < picture.height; y += 5) {
    for (int px = 0; px < picture.width; px += 5) {
      const bool isWhite = picture.IsBackground(px, y);
      if (!isWhite && !picture.IsDisc(px, y)) return false;
      white = white || isWhite;
    }
  }
  return white;
}

// The real program, started as a user starts it, on the test's X server.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.Connected()) << "no X server: run under tests/support/with_xvfb.sh"; }

  void Start() {
    if (WindowsProgram()) {
      program = std::make_unique<ChildProcess>("wine", std::vector<std::string>{},
                                               std::vector<std::string>{ProgramUnderTest()}, true);
    } else {
      program = std::make_unique<ChildProcess>(ProgramUnderTest());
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
