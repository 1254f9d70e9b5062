#include "core/database/run_rows.h"

#include "core/database/sql_text.h"

namespace core {
namespace {

// The identifiers as ?1..?4, the row's own values after them.
SqlArgs WithRunIds(const RunIds& run, SqlArgs values) {
  SqlArgs args{SqlArg::Int(run.project_id), SqlArg::Int(run.scenario_id), SqlArg::Int(run.iteration),
               SqlArg::Int(run.retry_count)};
  for (SqlArg& value : values) args.push_back(std::move(value));
  return args;
}

}  // namespace

int WritePerformanceRow(const RunIds& run, int64_t opid, int64_t measurement, const std::string& timestamp,
                        SqlConnection& connection) {
  return connection.Run(WithTable("INSERT INTO '%s' (project_id, scenario_id, iteration, retry_count, opid, "
                                  "measurement, timestamp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                  run_table::kPerformance),
                        WithRunIds(run, {SqlArg::Int(opid), SqlArg::Int(measurement), SqlArg::Text(timestamp)}));
}

int WriteEnergyRow(const RunIds& run, const std::string& timestamp, double measurement,
                   const std::string& power_list, SqlConnection& connection) {
  return connection.Run(WithTable("INSERT INTO '%s' (project_id, scenario_id, iteration, retry_count, timestamp, "
                                  "measurement, power_list) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                  run_table::kEnergy),
                        WithRunIds(run, {SqlArg::Text(timestamp), SqlArg::Real(measurement), SqlArg::Text(power_list)}));
}

int WriteErrorRow(const RunIds& run, const std::string& timestamp, int32_t error_number, const std::string& message,
                  SqlConnection& connection) {
  return connection.Run(WithTable("INSERT INTO '%s' (project_id, scenario_id, iteration, retry_count, timestamp, "
                                  "error_number, error_message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                  run_table::kErrors),
                        WithRunIds(run, {SqlArg::Text(timestamp), SqlArg::Int(error_number), SqlArg::Text(message)}));
}

int WriteLogRow(const RunIds& run, const std::string& timestamp, int level, const std::string& component,
                const std::string& message, SqlConnection& connection) {
  return connection.Run(WithTable("INSERT INTO '%s' (project_id, scenario_id, iteration, retry_count, timestamp, "
                                  "level, component, message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                                  run_table::kLog),
                        WithRunIds(run, {SqlArg::Text(timestamp), SqlArg::Int(level), SqlArg::Text(component),
                                         SqlArg::Text(message)}));
}

}  // namespace core
