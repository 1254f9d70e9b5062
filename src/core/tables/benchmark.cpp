/*
 * Passes key and value as bound parameters, so quotes in them cannot change the statement; only
 * the constant table name is put into the SQL text.
 */
#include "core/tables/benchmark.h"

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"

namespace core {

std::string Benchmark::GetValue(const std::string& key) {
  return query::Text(WithTable("SELECT value FROM '%s' WHERE key = ?1", kTable), {SqlArg::Text(key)});
}

int Benchmark::SetValue(const std::string& key, const std::string& value) {
  return query::Run(WithTable("UPDATE '%s' SET value = ?1 WHERE key = ?2", kTable),
                    {SqlArg::Text(value), SqlArg::Text(key)});
}

}  // namespace core
