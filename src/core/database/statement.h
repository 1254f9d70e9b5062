#pragma once
// Pieces shared by every SQLite connection of the system: the process's one
// benchmark connection and the connections Ampwell opens in the processes
// that load it.

#include <sqlite3.h>

#include <memory>
#include <string>

#include "core/database/database.h"

namespace core {

// A prepared statement, finalized however the caller leaves.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Binds args[i] to parameter first_index + i. SQLite's result code.
int BindArgs(sqlite3_stmt* statement, const SqlArgs& args, int first_index = 1);

// The raw-key statement "PRAGMA key= \"x'<64 hex digits>'\"", or, for an
// empty key, the statement for an unencrypted file. The key becomes part of
// the statement's text, so anything else is refused: false.
bool BuildKeyStatement(const std::string& key, std::string* statement);

}  // namespace core
