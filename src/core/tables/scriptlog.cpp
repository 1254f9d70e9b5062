#include "core/tables/scriptlog.h"

#include "core/database/sql_text.h"
#include "core/tables/query.h"

namespace core {

std::string FormatLocalTimestamp(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return std::string();
  char text[32];
  size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

int Scriptlog::Write(const std::string& message, int level, std::time_t when, const std::string& component,
                     int project_id, int scenario_id, int iteration, int retry_count) {
  return query::Run(WithTable("INSERT INTO '%s' (project_id, scenario_id, iteration, retry_count, timestamp, level, "
                              "component, message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                              kTable),
                    {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration),
                     SqlArg::Int(retry_count), SqlArg::Text(FormatLocalTimestamp(when)), SqlArg::Int(level),
                     SqlArg::Text(component), SqlArg::Text(message)});
}

}  // namespace core
