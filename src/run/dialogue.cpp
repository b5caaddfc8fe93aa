#include "run/dialogue.h"

#include <cmath>
#include <limits>

const char kPauseText[] = "Ai 3 secunde sa minimalizezi consola.";

namespace {

const char kCountPrompt[] =
    "Scrie numarul \"miniplanetelor\" care vor forma sistemul solar (intre 2 si 1000):";
const char kGravityPrompt[] = "Scrie \"G\",constanta gravitatinala (intre 100 si 100000):";
const char kSpeedPrompt[] =
    "La inceput \"miniplanetelor\" li se dau o viteza initiala intimplatoare. Scrie cat de mare va "
    "fi aceasta (intre 0 si 199.9):";
const char kRadiusPrompt[] =
    "\"Miniplanetele\" vor fi reprezentate ca niste cercuri si vor avea o raza, scrieti marimea ei "
    "(intre 1 si 9.999):";
const char kScalePrompt[] =
    "Sa se vada mai bine puteti mari raza planetei, dar ciocnirile vor aparea mai ciudate...: (intre "
    "1 si 9.999):";
const char kAgainPrompt[] = "\nInca odata? (d sau n)";

// Writes the prompt and reads until a value of T lies in [low, high] (the
// comparison on the value as stored). False when the input has ended.
template <typename T>
bool Ask(std::istream& in, std::ostream& out, const char* prompt, T low, T high, T& field) {
  for (;;) {
    out << prompt << std::flush;
    T value{};
    if (in >> value) {
      if (std::isfinite(static_cast<double>(value))) {
        field = value;
        if (!(field < low) && !(field > high)) return true;
        continue;
      }
      // nan and inf, in any of their spellings, are not answers, whatever
      // the C++ library reads: libstdc++ fails on them (below), libc++ (the
      // browser's) reads them as values. Either way the rest of the line
      // goes and the question is asked again.
    } else if (in.eof()) {
      return false;
    } else {
      // Not a value of its kind (a word, nan, out of the type's range).
      in.clear();
    }
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
}

}  // namespace

bool AskRunValues(std::istream& in, std::ostream& out, PlanetTable& table, RunSettings& settings) {
  return Ask(in, out, kCountPrompt, 1, kMaxPlanets, table.count) &&
         Ask(in, out, kGravityPrompt, 100.0f, 100000.0f, settings.G) &&
         Ask(in, out, kSpeedPrompt, 0.0f, 200.0f, settings.initialSpeed) &&
         Ask(in, out, kRadiusPrompt, 1.0f, 10.0f, settings.baseRadius) &&
         Ask(in, out, kScalePrompt, 1.0f, 10.0f, settings.displayScale);
}

bool AskRunAgain(std::istream& in, std::ostream& out) {
  out << kAgainPrompt << std::flush;
  char answer = 0;
  if (!(in >> answer)) return false;
  return answer == 'd';
}
