#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/process.h"
#include "support/x11_harness.h"

// The console texts, byte for byte, as the user sees them.
namespace texts {
const std::string kCount =
    "Scrie numarul \"miniplanetelor\" care vor forma sistemul solar (intre 2 si 1000):";
const std::string kGravity = "Scrie \"G\",constanta gravitatinala (intre 100 si 100000):";
const std::string kSpeed =
    "La inceput \"miniplanetelor\" li se dau o viteza initiala intimplatoare. Scrie cat de mare va fi "
    "aceasta (intre 0 si 199.9):";
const std::string kRadius =
    "\"Miniplanetele\" vor fi reprezentate ca niste cercuri si vor avea o raza, scrieti marimea ei (intre "
    "1 si 9.999):";
const std::string kScale =
    "Sa se vada mai bine puteti mari raza planetei, dar ciocnirile vor aparea mai ciudate...: (intre 1 si "
    "9.999):";
const std::string kPause = "Ai 3 secunde sa minimalizezi consola.";
const std::string kAgain = "\nInca odata? (d sau n)";
const std::string kDialogue = kCount + kGravity + kSpeed + kRadius + kScale;
}  // namespace texts

// The real program, started as a user starts it, on the test's X server.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.Connected()) << "no X server: run under tests/support/with_xvfb.sh"; }

  void Start() { program = std::make_unique<ChildProcess>(TARVENNIX_BINARY); }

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
