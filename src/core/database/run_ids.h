#pragma once
// The four identifiers that address everything one run of a scenario writes:
// the project, the scenario, the iteration and the retry of that iteration.
// Every row of "measure_performance", "measure_energy", "errors" and "log"
// carries them in this order.

#include <cstdint>

namespace core {

struct RunIds {
  int32_t project_id = 0;
  int32_t scenario_id = 0;
  int32_t iteration = 0;
  int32_t retry_count = 0;
};

inline bool operator==(const RunIds& a, const RunIds& b) {
  return a.project_id == b.project_id && a.scenario_id == b.scenario_id && a.iteration == b.iteration &&
         a.retry_count == b.retry_count;
}

}  // namespace core
