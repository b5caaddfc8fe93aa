// libFuzzer target: arbitrary bytes as the console's input, through the
// console side of the program's loop: the five questions, then "once more?",
// again and again while the answer is d (the window's part of a run left
// out). Each dialogue must end, by the end of input or with five values in
// range, having written only its own questions, each step's question one or
// more times, in order; "once more?" must go on exactly when its answer was
// a lower-case d.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "run/dialogue.h"
#include "support/console_texts.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "dialogue fault: %s\n", what);
  std::abort();
}

// The index of the last question written; faults on anything else.
int LastStep(const std::string& written) {
  std::size_t at = 0;
  int step = 0;
  bool any = false;
  while (at < written.size()) {
    bool matched = false;
    for (int s = step; s <= step + 1 && s < 5 && !matched; ++s) {
      const std::string& prompt = texts::kQuestions[s];
      if (written.compare(at, prompt.size(), prompt) == 0) {
        if (any && s == step + 1) step = s;
        if (!any) {
          if (s != 0) Fault("the first question is not the first step's");
          any = true;
        }
        at += prompt.size();
        matched = true;
      }
    }
    if (!matched) Fault("wrote something other than its questions, in order");
  }
  if (!any) Fault("wrote no question");
  return step;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PlanetTable table;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  for (int run = 0;; ++run) {
    RunSettings settings;
    std::ostringstream out;
    const bool accepted = AskRunValues(in, out, table, settings);
    const int step = LastStep(out.str());
    if (!accepted) {
      if (in.good()) Fault("gave up with input left");
      return 0;
    }
    if (step != 4) Fault("accepted before the fifth question");
    if (table.count < 1 || table.count > kMaxPlanets) Fault("count out of range");
    if (!(settings.G >= 100.0f && settings.G <= 100000.0f)) Fault("G out of range");
    if (!(settings.initialSpeed >= 0.0f && settings.initialSpeed <= 200.0f)) Fault("speed out of range");
    if (!(settings.baseRadius >= 1.0f && settings.baseRadius <= 10.0f)) Fault("radius out of range");
    if (!(settings.displayScale >= 1.0f && settings.displayScale <= 10.0f)) Fault("scale out of range");

    std::ostringstream asked;
    const bool again = AskRunAgain(in, asked);
    if (asked.str() != texts::kAgain) Fault("\"once more?\" wrote something else");
    const std::streamoff at = in.tellg();  // just past the answer, unless the input ended
    if (at > 0) {
      const char answer = input[static_cast<std::size_t>(at) - 1];
      if (again != (answer == 'd')) Fault("went on for an answer other than d, or stopped for a d");
    } else if (again) {
      Fault("went on at the end of input");
    }
    if (!again) return 0;
  }
}
