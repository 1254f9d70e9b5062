#pragma once
// Statements keep their familiar "'%s'" table slot; the table name is always
// a constant of the code, never outside input. Values never enter the text:
// they are bound to ?1, ?2, ... (see database.h).

#include <string>

namespace core {

inline std::string WithTable(const char* format, const char* table) {
  std::string sql = format;
  size_t slot = sql.find("%s");
  if (slot != std::string::npos) sql.replace(slot, 2, table);
  return sql;
}

// For statements that name two tables.
inline std::string WithTables(const char* format, const char* first, const char* second) {
  return WithTable(WithTable(format, first).c_str(), second);
}

}  // namespace core
