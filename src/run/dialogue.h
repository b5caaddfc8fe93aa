#pragma once

#include <istream>
#include <ostream>

#include "simulation/planet_table.h"
#include "simulation/run_settings.h"

// The five questions of a run, each written again until its answer is in
// range: the number of planets goes straight into table.count, the rest into
// settings. A read that finds no value of its kind discards the rest of that
// input line and asks the same question again (so a discarded answer at the
// very end of the input writes its question once more). Returns false as
// soon as a read meets the end of the input, writing nothing after it.
bool AskRunValues(std::istream& in, std::ostream& out, PlanetTable& table, RunSettings& settings);

// "Once more?": true for a lower-case d (leading white space skipped), false
// for anything else or for the end of input.
bool AskRunAgain(std::istream& in, std::ostream& out);

extern const char kPauseText[];
