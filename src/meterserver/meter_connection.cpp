/*
 * Wraps one SQLite handle that moves from open through keying to running statements and closing.
 * Results are SQLite codes, with SQLITE_OK for success. Without a handle, keying and running
 * return SQLITE_MISUSE, while closing counts as success.
 */
#include "meterserver/meter_connection.h"

#include <cerrno>

#include "core/database/database.h"
#include "core/database/statement.h"

namespace meterserver {

int MeterConnection::Open(const std::string& path) {
  // Reopening drops the earlier handle first; otherwise the open below would overwrite it and leak
  // it.
  Close();
  int rc = sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
  // The handle is null only when SQLite could not allocate it. With the timeout, a statement
  // meeting another connection's lock retries for up to 5000 ms before it reports SQLITE_BUSY.
  if (handle_ != nullptr) sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
  return rc;
}

int MeterConnection::ApplyKey(const std::string& hex_key) {
  if (handle_ == nullptr) return SQLITE_MISUSE;
  std::string statement;
  if (hex_key.empty() || !core::BuildKeyStatement(hex_key, &statement)) return SQLITE_ERROR;
  return sqlite3_exec(handle_, statement.c_str(), nullptr, nullptr, nullptr);
}

int MeterConnection::Close() {
  if (handle_ == nullptr) return SQLITE_OK;
  // This variant accepts unfinished statements and defers the real close until they are finalized,
  // so the handle can be forgotten at once.
  int rc = sqlite3_close_v2(handle_);
  handle_ = nullptr;
  return rc;
}

int MeterConnection::Run(const std::string& sql, const core::SqlArgs& values) {
  if (handle_ == nullptr) return SQLITE_MISUSE;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &raw, nullptr);
  core::Statement statement(raw);
  if (rc != SQLITE_OK) return rc;
  rc = core::BindArgs(statement.get(), values);
  if (rc != SQLITE_OK) return rc;
  // Rows are stepped over and discarded, so the statement runs to its end; SQLITE_DONE becomes
  // SQLITE_OK to let callers test for 0.
  for (;;) {
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
  }
}

std::string MeterConnection::LastRefusalReason() const {
  if (handle_ == nullptr) return core::RefusalReason("the database is not open", 0);
  // A full disk is said as SQLITE_FULL without the write's errno: it was ENOSPC.
  const int system_errno = sqlite3_system_errno(handle_) != 0             ? sqlite3_system_errno(handle_)
                           : (sqlite3_errcode(handle_) & 0xff) == SQLITE_FULL ? ENOSPC
                                                                            : 0;
  // SQLite keeps the message only until the next call on this handle, so ask for the reason right
  // after the failure.
  return core::RefusalReason(sqlite3_errmsg(handle_), system_errno);
}

}  // namespace meterserver
