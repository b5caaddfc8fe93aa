/*
 * Checks the display, seeds the generator, then returns the dialogue loop's exit status.
 */
#include <cstdio>
#include <iostream>

#include "run/run_loop.h"
#include "simulation/random.h"

int main() {
  if (!DisplayAnswers()) return 1;
  static ProgramState state;
  SetRandomSeed(ClockSeed());
  return DialogueLoop(state, std::cin, std::cout);
}
