#include <cstdio>
#include <iostream>

#include "display/platform.h"
#include "run/run_loop.h"
#include "simulation/random.h"

int main() {
  if (!DisplayReachable()) {
    std::fprintf(stderr, "tarvennix: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  static ProgramState state;
  SetRandomSeed(ClockSeed());
  return DialogueLoop(state, std::cin, std::cout);
}
