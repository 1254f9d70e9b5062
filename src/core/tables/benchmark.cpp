#include "core/tables/benchmark.h"

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"

namespace core {

std::string Benchmark::GetValue(const std::string& key) {
  std::string value;
  int rc = ExecuteSql(WithTable("SELECT value FROM '%s' WHERE key = ?1", kTable), {SqlArg::Text(key)},
                      TextRowCallback, &value);
  return rc == 0 ? value : std::string();
}

int Benchmark::SetValue(const std::string& key, const std::string& value) {
  int rc = ExecuteSql(WithTable("UPDATE '%s' SET value = ?1 WHERE key = ?2", kTable),
                      {SqlArg::Text(value), SqlArg::Text(key)});
  return rc == 0 ? 0 : -1;
}

}  // namespace core
