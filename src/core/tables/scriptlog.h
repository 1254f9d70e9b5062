#pragma once
// The run log, table "log": one row per record, stamped with the writer's
// run identifiers and component. The program's rows come from DBLog; the
// power meter library writes rows of the same form from other processes.

#include <ctime>
#include <string>

namespace core {

class Scriptlog {
 public:
  static constexpr const char* kTable = "log";

  // Inserts one row; the time is written as local "%Y-%m-%d %H:%M:%S".
  // 0, or -1 when the insert failed (also when no database is open).
  static int Write(const std::string& message, int level, std::time_t when, const std::string& component,
                   int project_id, int scenario_id, int iteration, int retry_count);
};

// Local time as "%Y-%m-%d %H:%M:%S": a blank between date and time, whole
// seconds. The form of every timestamp column the program writes.
std::string FormatLocalTimestamp(std::time_t when);

}  // namespace core
