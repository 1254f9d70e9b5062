/*
 * Adds up the scenarios' script counts, negative ones as 0, and multiplies by the passes:
 * conditioning, 3 iterations and {2, -1, 4} give 4 * 6 = 24.
 */
#include "controller/run_totals.h"

#include <algorithm>
#include <climits>

namespace controller {

int TotalScriptRuns(bool conditioning_run, int iterations, const std::vector<int>& scripts_per_scenario) {
  long long scripts = 0;
  for (int count : scripts_per_scenario) scripts += std::max(count, 0);
  const long long total = (static_cast<long long>(conditioning_run ? 1 : 0) + iterations) * scripts;
  return total > 0 && total <= INT_MAX ? static_cast<int>(total) : 0;
}

}  // namespace controller
