/*
 * Keeps a set of key and value rows in which values are text and NULL stands for unset. Single
 * reads go through GetValue, whole-table reads through ReadAll, which collects rows with
 * KeyValueRow. Number setters format their value and pass it to SetValue, while Increment and
 * Reset do their work in SQL.
 */
#include "core/tables/state.h"

#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "platform/numbers.h"

namespace core {
namespace {

// Runs once per row; a nonzero return makes SQLite stop the query with an error. The null checks
// are needed because a std::string must not be built from a null pointer.
int KeyValueRow(void* context, int column_count, char** values, char**) {
  if (column_count < 2) return 1;
  auto* rows = static_cast<std::map<std::string, std::string>*>(context);
  (*rows)[values[0] != nullptr ? values[0] : ""] = values[1] != nullptr ? values[1] : "";
  return 0;
}

}  // namespace

std::string State::GetValue(const std::string& key) {
  return query::Text(WithTable("SELECT value FROM '%s' WHERE key = ?1", kTable), {SqlArg::Text(key)});
}

std::map<std::string, std::string> State::GetAll() {
  std::map<std::string, std::string> rows;
  ReadAll(&rows);
  return rows;
}

// The second clear drops rows gathered before the failure, so a caller never sees part of the
// state.
bool State::ReadAll(std::map<std::string, std::string>* rows) {
  rows->clear();
  if (ExecuteSql(WithTable("SELECT key, value FROM '%s'", kTable), KeyValueRow, rows) == 0) return true;
  rows->clear();
  return false;
}

int State::SetValue(const std::string& key, const std::string& value) {
  return query::Run(WithTable("UPDATE '%s' SET value = ?1 WHERE key = ?2", kTable),
                    {SqlArg::Text(value), SqlArg::Text(key)});
}

int State::SetInt(const std::string& key, int value) { return SetValue(key, platform::FormatInt(value)); }

int State::SetDouble(const std::string& key, double value) { return SetValue(key, platform::FormatReal(value)); }

// The inner steps run from CAST outwards: "4" becomes 5, NULL becomes 0 and then 1, and "-3" is
// raised to 0 and then gives 1.
int State::Increment(const std::string& key) {
  return query::Run(
      WithTable("UPDATE '%s' SET value = max(ifnull(CAST(value AS INTEGER), 0), 0) + 1 WHERE key = ?1", kTable),
      {SqlArg::Text(key)});
}

// Failure is 1 here, not -1 as in the setters, so callers should compare with 0.
int State::Reset(const std::string& kept_key, const std::string& kept_value) {
  // One transaction: a disk that fails between the two would leave a run
  // state with its status but none of its values (no project to end).
  const bool reset = WriteAllOrNone([&] {
    // The && skips the second update once the first has failed, and the false result tells
    // WriteAllOrNone that the writes did not all succeed.
    return query::Run(WithTable("UPDATE '%s' SET value = null WHERE key <> ?1", kTable), {SqlArg::Text(kept_key)}) ==
               0 &&
           query::Run(WithTable("UPDATE '%s' SET value = ?1 WHERE key == ?2", kTable),
                      {SqlArg::Text(kept_value), SqlArg::Text(kept_key)}) == 0;
  });
  return reset ? 0 : 1;
}

}  // namespace core
