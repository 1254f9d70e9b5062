#pragma once
// The run plan, table "aggregation" (id, type, scenario_id), walked in id
// order. The rows up to "error_begin" are the main plan, those after it up to
// "fatal_begin" the error plan, the rest the fatal plan; "iteration_begin"
// marks where each iteration restarts.
//
// Integer results are 0 when no row matches and -1 on an SQL error.

#include <string>

namespace core {

class Aggregation {
 public:
  static constexpr const char* kTable = "aggregation";

  static int GetFirstId();
  // The next row's id; 0 at the end of the table and when the next row is
  // "error_begin" or "fatal_begin", which end the plan being walked.
  static int GetNextId(int id);
  // The marker rows (the last one when a marker appears twice).
  static int GetErrorBegin();
  static int GetFatalBegin();
  static int GetIterationBegin();
  static int GetScenarioId(int id);
  static std::string GetType(int id);
};

}  // namespace core
