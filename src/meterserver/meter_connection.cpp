#include "meterserver/meter_connection.h"

#include "core/database/statement.h"

namespace meterserver {

int MeterConnection::Open(const std::string& path) {
  Close();
  int rc = sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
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
  for (;;) {
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
  }
}

}  // namespace meterserver
