/*
 * Binds typed values to a prepared statement and builds the statement that sets a connection's
 * key. BindArgs walks the arguments in order and hands each to Bind, which picks the SQLite call
 * by kind. A key is checked before it enters the statement's text.
 */
#include "core/database/statement.h"

namespace core {
namespace {

int Bind(sqlite3_stmt* statement, int index, const SqlArg& arg) {
  switch (arg.kind()) {
    case SqlArg::Kind::kNull:
      return sqlite3_bind_null(statement, index);
    case SqlArg::Kind::kInt:
      return sqlite3_bind_int64(statement, index, arg.int_value());
    case SqlArg::Kind::kReal:
      return sqlite3_bind_double(statement, index, arg.real_value());
    case SqlArg::Kind::kText:
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the argument may be
      // destroyed before the statement runs.
      return sqlite3_bind_text(statement, index, arg.text_value().data(), static_cast<int>(arg.text_value().size()),
                               SQLITE_TRANSIENT);
    case SqlArg::Kind::kBlob:
      return sqlite3_bind_blob(statement, index, arg.text_value().data(), static_cast<int>(arg.text_value().size()),
                               SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

bool IsRawKey(const std::string& key) {
  if (key.size() != 64) return false;
  for (char c : key) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace

int BindArgs(sqlite3_stmt* statement, const SqlArgs& args, int first_index) {
  for (size_t i = 0; i < args.size(); ++i) {
    int rc = Bind(statement, first_index + static_cast<int>(i), args[i]);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

bool BuildKeyStatement(const std::string& key, std::string* statement) {
  if (key.empty()) {
    *statement = "PRAGMA key= \"\"";
    return true;
  }
  // Only hex digits pass, so no quote in a key can end the literal early; on refusal *statement
  // stays unchanged.
  if (!IsRawKey(key)) return false;
  *statement = "PRAGMA key= \"x'" + key + "'\"";
  return true;
}

}  // namespace core
