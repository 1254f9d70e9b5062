/*
 * Reads recorded energy and operation times, and adds up the times of a list of operations. The
 * sum comes from two queries per slice of ids: one collects the highest retry of each operation,
 * the other all its measurements. Both fill the same maps, and the total is then formed in memory,
 * so no number is returned until each operation has a positive value.
 */
#include "core/tables/measure.h"

#include <wx/log.h>

#include <algorithm>
#include <map>
#include <utility>

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "platform/numbers.h"

namespace core {

double Measure::GetEnergy(int project_id, int scenario_id, int iteration, int retry_count) {
  // Leaving NULL rows out keeps the preset -1.0 in place when nothing else matches, apart from the
  // -2.0 of a failed query.
  return query::Real(WithTable("SELECT measurement FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND "
                               "iteration = ?3 AND retry_count = ?4 AND measurement IS NOT NULL",
                               kEnergyTable),
                     {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration),
                      SqlArg::Int(retry_count)},
                     -1.0, -2.0);
}

int Measure::GetMaxRetryCount(int project_id, int scenario_id, int iteration) {
  // MAX without GROUP BY gives one row even when nothing matches, so an unmeasured iteration shows
  // up as a NULL and not as a missing row.
  return query::Int(WithTable("SELECT MAX(retry_count) FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND "
                              "iteration = ?3",
                              kPerformanceTable),
                    {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration)}, 0, -2);
}

namespace {

// "?4,?5,..." for the opids, bound after the three fixed parameters.
std::string OpidParameters(const std::vector<int>& opids, SqlArgs* args) {
  // Numbering starts at ?4, so args must already hold exactly three entries. Opids 7 and 9 give
  // "?4,?5" and bring args to five.
  std::string list;
  for (size_t i = 0; i < opids.size(); ++i) {
    if (i > 0) list += ",";
    list += "?" + std::to_string(i + 4);
    args->push_back(SqlArg::Int(opids[i]));
  }
  return list;
}

struct OpidRows {
  std::map<int, int> max_retry;                           // opid -> highest retry
  // Holds lower retries too; the highest one is picked only when the sum is formed.
  std::map<std::pair<int, int>, long long> measurement;  // (opid, retry) -> last row's value
};

int CollectMaxRetry(void* context, int column_count, char** values, char**) {
  if (column_count < 2) return 1;
  auto* rows = static_cast<OpidRows*>(context);
  // An opid without rows has no group; it reads as retry 0, as the
  // aggregate's NULL would.
  rows->max_retry[platform::ParseLeadingInt(values[0] ? values[0] : "")] =
      values[1] ? platform::ParseLeadingInt(values[1]) : 0;
  return 0;
}

int CollectMeasurement(void* context, int column_count, char** values, char**) {
  if (column_count < 3) return 1;
  auto* rows = static_cast<OpidRows*>(context);
  int opid = platform::ParseLeadingInt(values[0] ? values[0] : "");
  int retry = platform::ParseLeadingInt(values[1] ? values[1] : "");
  rows->measurement[{opid, retry}] = platform::ParseLeadingInt64(values[2] ? values[2] : "");
  return 0;
}

}  // namespace

// Example: opid 12 has 900 at retry 0 and 850 at retry 1, opid 13 has 400 at retry 0; the result
// is 850 + 400 = 1250. The queries select by project, iteration and opid, while scenario_id serves
// only the log line.
long long SumOpidMeasurements(int project_id, int scenario_id, int iteration, const std::vector<std::string>& opids) {
  if (opids.empty()) return 0;
  // Two statements for the whole list rather than two per operation: a
  // scenario has hundreds of operations and each statement is prepared anew.
  std::vector<int> ids;
  for (const std::string& text : opids) ids.push_back(platform::ParseLeadingInt(text));
  // In slices, to stay well inside SQLite's limit on parameters.
  constexpr size_t kSlice = 500;
  OpidRows rows;
  bool retries_read = true;
  bool measurements_read = true;
  // A failed measurement query does not end the loop: later slices still read their retries,
  // because an unreadable retry (-1) is reported ahead of a failed measurement query (-2).
  for (size_t first = 0; first < ids.size() && retries_read; first += kSlice) {
    // With 1200 ids the slices hold 500, 500 and 200; the min keeps the last one from running past
    // the end.
    std::vector<int> slice(ids.begin() + first, ids.begin() + std::min(ids.size(), first + kSlice));
    // The NULL only fills position ?3, which neither statement names, so that the opids start at
    // ?4.
    SqlArgs args{SqlArg::Int(project_id), SqlArg::Int(iteration), SqlArg::Null()};
    std::string in_list = OpidParameters(slice, &args);
    retries_read =
        ExecuteSql(WithTable("SELECT opid, MAX(retry_count) FROM '%s' WHERE project_id = ?1 AND iteration = ?2 AND "
                             "opid IN (",
                             Measure::kPerformanceTable) +
                       in_list + ") GROUP BY opid",
                   args, CollectMaxRetry, &rows) == 0;
    measurements_read =
        measurements_read && retries_read &&
        ExecuteSql(WithTable("SELECT opid, retry_count, measurement FROM '%s' WHERE project_id = ?1 AND "
                             "iteration = ?2 AND opid IN (",
                             Measure::kPerformanceTable) +
                       in_list + ")",
                   args, CollectMeasurement, &rows) == 0;
  }
  long long sum = 0;
  // Walks the list and not the map, so an opid given twice is added twice.
  for (int opid : ids) {
    int retry = -2;  // the retry query failed
    if (retries_read) {
      auto found = rows.max_retry.find(opid);
      // Retry 0 for an opid without rows leads to the missing measurement below, and so to -3.
      retry = found == rows.max_retry.end() ? 0 : found->second;
    }
    if (retry < 0) {
      wxLogVerbose("invalid retry count: %d for scn: %d opid: %d iter: %d", retry, scenario_id, opid, iteration);
      return -1;
    }
    if (!measurements_read) return -2;
    auto measured = rows.measurement.find({opid, retry});
    if (measured == rows.measurement.end() || measured->second <= 0) return -3;
    sum += measured->second;
  }
  return sum;
}

}  // namespace core
