#pragma once
// The runtimes one score computation is made from. A runtime is the sum of
// a subscenario's operations' measurements in one iteration, each taken at
// the operation's own highest retry (the later row when that retry was
// recorded twice), as SumOpidMeasurements reads them. Instead of two queries
// per subscenario and iteration, each iteration's measurements are read once,
// in one pass along an index, and each subscenario's operation list once; both are
// kept for the object's life, during which the computation writes only
// scores. Not thread-safe: one object per computation.

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

class MeasuredRuntimes {
 public:
  explicit MeasuredRuntimes(int project_id) : project_id_(project_id) {}
  MeasuredRuntimes(const MeasuredRuntimes&) = delete;
  MeasuredRuntimes& operator=(const MeasuredRuntimes&) = delete;

  // The runtime of the subscenario (0: operations mapped to the scenario
  // itself) in the iteration; below 1 when it has no operations, when one
  // has no measurement, a negative retry or a measurement that is not
  // positive, or when the measurements could not be read.
  long long Runtime(int scenario_id, int subscenario_id, int iteration);

 private:
  // An operation's measurement at its highest retry; `retry` below 0 or
  // `value` below 1 make it unusable.
  struct Measured {
    int retry = 0;
    long long value = 0;
  };
  struct Iteration {
    bool read = false;
    std::unordered_map<int, Measured> operations;  // by opid
  };

  const Iteration& Load(int iteration);
  const std::vector<int>& Opids(int scenario_id, int subscenario_id);

  int project_id_;
  std::map<int, Iteration> iterations_;
  std::map<std::pair<int, int>, std::vector<int>> opids_;
};

}  // namespace core
