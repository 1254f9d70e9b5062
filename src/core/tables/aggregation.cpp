/*
 * Finds rows of the plan table with one short query per call and keeps no position, so the caller
 * carries the current id from step to step.
 */
#include "core/tables/aggregation.h"

#include "core/database/sql_text.h"
#include "core/tables/query.h"

namespace core {
namespace {

int MarkerId(const char* type) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE type = ?1", Aggregation::kTable), {SqlArg::Text(type)});
}

}  // namespace

int Aggregation::GetFirstId() { return query::Int(WithTable("SELECT id FROM '%s' LIMIT 1", kTable), {}); }

// Passing a marker's own id enters the plan behind it, since only the row found next is checked
// for being a marker.
int Aggregation::GetNextId(int id) {
  int next = query::Int(WithTable("SELECT id FROM '%s' WHERE id > ?1 LIMIT 1", kTable), {SqlArg::Int(id)});
  // No row (0) and an SQL error (-1) go straight back without a type lookup.
  if (next > 0) {
    std::string type = GetType(next);
    if (type == "error_begin" || type == "fatal_begin") return 0;
  }
  return next;
}

int Aggregation::GetErrorBegin() { return MarkerId("error_begin"); }
int Aggregation::GetFatalBegin() { return MarkerId("fatal_begin"); }
int Aggregation::GetIterationBegin() { return MarkerId("iteration_begin"); }

int Aggregation::GetScenarioId(int id) {
  return query::Int(WithTable("SELECT scenario_id FROM '%s' WHERE id = ?1", kTable), {SqlArg::Int(id)});
}

std::string Aggregation::GetType(int id) {
  return query::Text(WithTable("SELECT type FROM '%s' WHERE id = ?1", kTable), {SqlArg::Int(id)});
}

}  // namespace core
