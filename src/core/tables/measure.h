#pragma once
// The measurements a run recorded: "measure_performance" (one timed
// operation per row, written by the workload scripts' logger) and
// "measure_energy" (one measured scenario run per row, written by the power
// meter library, both through core/database/run_rows.h). The program only
// reads them.

#include <string>
#include <vector>

#include "core/database/run_rows.h"

namespace core {

class Measure {
 public:
  static constexpr const char* kPerformanceTable = run_table::kPerformance;
  static constexpr const char* kEnergyTable = run_table::kEnergy;

  // The energy of one scenario run, ignoring NULL measurements; -1.0 when
  // there is none, -2.0 on an SQL error.
  static double GetEnergy(int project_id, int scenario_id, int iteration, int retry_count);
  // The highest retry of a scenario's iteration (0 when nothing was
  // measured); -2 on an SQL error.
  static int GetMaxRetryCount(int project_id, int scenario_id, int iteration);
};

// The sum of the operations' measurements, each taken at that operation's
// own highest retry of the iteration (opids as decimal texts). 0 for an empty
// list. Failures: -1 a retry count that could not be read, -2 a measurement
// query that failed, -3 a missing or non-positive measurement. The sum is
// 64 bits wide: many long operations must not wrap into a "valid" runtime.
long long SumOpidMeasurements(int project_id, int scenario_id, int iteration, const std::vector<std::string>& opids);

}  // namespace core
