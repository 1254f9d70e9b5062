#include "core/scores/measured_runtimes.h"

#include <wx/log.h>

#include <string>

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/measure.h"
#include "core/tables/scenario.h"
#include "platform/numbers.h"

namespace core {
namespace {

// Every measurement of one iteration, in the order of the index on
// (project_id, iteration, opid, retry_count, id): the last row of each
// operation is its highest retry's latest row, so one pass along the index
// leaves each operation with the measurement that counts.
constexpr const char* kIterationSql =
    "SELECT opid, retry_count, measurement FROM '%s' WHERE project_id = ?1 AND iteration = ?2 "
    "ORDER BY opid, retry_count, id";

}  // namespace

long long MeasuredRuntimes::Runtime(int scenario_id, int subscenario_id, int iteration) {
  const std::vector<int>& opids = Opids(scenario_id, subscenario_id);
  if (opids.empty()) return 0;
  const Iteration& measured = Load(iteration);
  if (!measured.read) return -2;
  long long sum = 0;
  for (int opid : opids) {
    auto found = measured.operations.find(opid);
    // An operation without rows reads as retry 0, which has no measurement.
    if (found == measured.operations.end()) return -3;
    if (found->second.retry < 0) {
      wxLogVerbose("invalid retry count: %d for scn: %d opid: %d iter: %d", found->second.retry, scenario_id, opid,
                   iteration);
      return -1;
    }
    if (found->second.value <= 0) return -3;
    sum += found->second.value;
  }
  return sum;
}

const MeasuredRuntimes::Iteration& MeasuredRuntimes::Load(int iteration) {
  auto known = iterations_.find(iteration);
  if (known != iterations_.end()) return known->second;
  Iteration& loaded = iterations_[iteration];
  const std::string sql = WithTable(kIterationSql, Measure::kPerformanceTable);
  loaded.read =
      ExecuteSql(
          sql, {SqlArg::Int(project_id_), SqlArg::Int(iteration)},
          [](void* context, int count, char** values, char**) {
            if (count < 3) return 1;
            Measured measured;
            measured.retry = values[1] ? platform::ParseLeadingInt(values[1]) : 0;
            measured.value = platform::ParseLeadingInt64(values[2] ? values[2] : "");
            static_cast<Iteration*>(context)->operations[platform::ParseLeadingInt(values[0] ? values[0] : "")] =
                measured;
            return 0;
          },
          &loaded) == 0;
  return loaded;
}

const std::vector<int>& MeasuredRuntimes::Opids(int scenario_id, int subscenario_id) {
  auto known = opids_.find({scenario_id, subscenario_id});
  if (known != opids_.end()) return known->second;
  std::vector<int>& opids = opids_[{scenario_id, subscenario_id}];
  for (const std::string& text : Scenario::GetOpids(scenario_id, subscenario_id)) {
    opids.push_back(platform::ParseLeadingInt(text));
  }
  return opids;
}

}  // namespace core
