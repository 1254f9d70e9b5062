#pragma once
// The run log, table "log": one row per record, stamped with the writer's
// run identifiers and component. The program's rows come from DBLog; the
// power meter library writes rows of the same form from other processes
// (both through core/database/run_rows.h).

#include <ctime>
#include <string>

#include "core/database/local_timestamp.h"
#include "core/database/run_ids.h"
#include "core/database/run_rows.h"

namespace core {

class Scriptlog {
 public:
  static constexpr const char* kTable = run_table::kLog;

  // Inserts one row; the time is written as local "%Y-%m-%d %H:%M:%S".
  // 0, or -1 when the insert failed (also when no database is open).
  static int Write(const std::string& message, int level, std::time_t when, const std::string& component,
                   const RunIds& run);
};

}  // namespace core
