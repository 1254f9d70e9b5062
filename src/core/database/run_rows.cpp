#include "core/database/run_rows.h"

#include <vector>

#include "core/database/sql_text.h"
#include "platform/try_again.h"

namespace core {
namespace {

// The identifiers as ?1..?4, the row's own values after them.
SqlArgs WithRunIds(const RunIds& run, SqlArgs values) {
  SqlArgs args{SqlArg::Int(run.project_id), SqlArg::Int(run.scenario_id), SqlArg::Int(run.iteration),
               SqlArg::Int(run.retry_count)};
  for (SqlArg& value : values) args.push_back(std::move(value));
  return args;
}

// The insert of one row of `table`: the run's identifiers and `columns`,
// their values bound as ?1, ?2, ... With `unless_kept`, the row is inserted
// only when the row this connection inserted last is not that very row.
std::string InsertSql(const char* table, const std::vector<const char*>& columns, bool unless_kept) {
  std::vector<const char*> all = {"project_id", "scenario_id", "iteration", "retry_count"};
  all.insert(all.end(), columns.begin(), columns.end());
  std::string names, slots, same;
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string slot = "?" + std::to_string(i + 1);
    names += (i == 0 ? "" : ", ") + std::string(all[i]);
    slots += (i == 0 ? "" : ", ") + slot;
    same += " AND " + std::string(all[i]) + " IS " + slot;
  }
  if (!unless_kept) return WithTable("INSERT INTO '%s' (", table) + names + ") VALUES (" + slots + ")";
  return WithTable("INSERT INTO '%s' (", table) + names + ") SELECT " + slots + " WHERE NOT EXISTS (SELECT 1 FROM " +
         WithTable("'%s'", table) + " WHERE rowid = last_insert_rowid()" + same + ")";
}

// Writes the row once, or with RowTries::kUpToThree made again when the
// database refuses it. The connection stays open between the tries: a
// write whose commit failed was rolled back by the database itself (its
// journal still there is played back by the next statement, the connection
// lets go of its locks once the failed statement is done), so the next try
// starts on the database as it was. A commit can fail after its point of
// no return, though: in the rollback journal's mode a transaction is kept
// once its journal is deleted, and a lock the file system refuses to give
// back after that (ENOLCK) still fails the statement. So a try after the
// first inserts the row only when the row this connection inserted last
// (which the first try's insert made, kept or taken back) is not there
// with the same values: a row is never written twice. Only another writer
// inserting the very same values under the very same rowid, after the
// first try was taken back, could be taken for it; a row of the same run,
// operation, value and second is the same record.
int InsertRunRow(SqlConnection& connection, const char* table, const std::vector<const char*>& columns,
                 const SqlArgs& args, RowTries tries) {
  int rc = connection.Run(InsertSql(table, columns, false), args);
  if (rc == 0 || tries == RowTries::kOnce) return rc;
  platform::TryUpTo(2, [&] {
    rc = connection.Run(InsertSql(table, columns, true), args);
    return rc == 0;
  });
  return rc;
}

}  // namespace

int WritePerformanceRow(const RunIds& run, int64_t opid, int64_t measurement, const std::string& timestamp,
                        SqlConnection& connection, RowTries tries) {
  return InsertRunRow(connection, run_table::kPerformance, {"opid", "measurement", "timestamp"},
                      WithRunIds(run, {SqlArg::Int(opid), SqlArg::Int(measurement), SqlArg::Text(timestamp)}), tries);
}

int WriteEnergyRow(const RunIds& run, const std::string& timestamp, double measurement,
                   const std::string& power_list, SqlConnection& connection, RowTries tries) {
  return InsertRunRow(
      connection, run_table::kEnergy, {"timestamp", "measurement", "power_list"},
      WithRunIds(run, {SqlArg::Text(timestamp), SqlArg::Real(measurement), SqlArg::Text(power_list)}), tries);
}

int WriteErrorRow(const RunIds& run, const std::string& timestamp, int32_t error_number, const std::string& message,
                  SqlConnection& connection, RowTries tries) {
  return InsertRunRow(connection, run_table::kErrors, {"timestamp", "error_number", "error_message"},
                      WithRunIds(run, {SqlArg::Text(timestamp), SqlArg::Int(error_number), SqlArg::Text(message)}),
                      tries);
}

int WriteLogRow(const RunIds& run, const std::string& timestamp, int level, const std::string& component,
                const std::string& message, SqlConnection& connection, RowTries tries) {
  return InsertRunRow(
      connection, run_table::kLog, {"timestamp", "level", "component", "message"},
      WithRunIds(run, {SqlArg::Text(timestamp), SqlArg::Int(level), SqlArg::Text(component), SqlArg::Text(message)}),
      tries);
}

}  // namespace core
