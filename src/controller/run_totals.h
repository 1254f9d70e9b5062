#pragma once
// The number of script runs a whole run makes: the progress display's and
// the run requests' denominator, stored as the project's "total_scripts".

#include <vector>

namespace controller {

// (1 for the conditioning pass, if any, plus the iterations) times the
// scripts of the scenarios. Computed wide, so a huge iteration count cannot
// wrap round to a small or negative total; not above 0 (or beyond an int)
// gives 0.
int TotalScriptRuns(bool conditioning_run, int iterations, const std::vector<int>& scripts_per_scenario);

}  // namespace controller
