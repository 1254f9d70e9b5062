#pragma once
// The calling process's own connection to the benchmark database: each
// process that writes Ampwell's rows opens it for itself. Values are always
// bound to the statement's parameters, never spliced into its text.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/database/sql_connection.h"

namespace meterserver {

class MeterConnection final : public core::SqlConnection {
 public:
  static constexpr int kBusyTimeoutMs = 5000;

  MeterConnection() = default;
  ~MeterConnection() override { Close(); }
  MeterConnection(const MeterConnection&) = delete;
  MeterConnection& operator=(const MeterConnection&) = delete;

  // Opens an existing database file read-write (never creates one). The
  // handle stays even when the open fails, so later statements fail on it.
  // SQLite's result code.
  int Open(const std::string& path);
  // Applies the raw key (64 hexadecimal digits); anything else is refused
  // before it can become part of the statement. SQLite's result code.
  int ApplyKey(const std::string& hex_key);
  // Closes once the last statement is finished; 0 when none was open.
  int Close();

  // Runs one statement with the values bound to ?1, ?2, ... SQLITE_MISUSE
  // without a connection.
  int Run(const std::string& sql, const core::SqlArgs& values) override;

  // Why the last statement failed, the disk's own reason first
  // (core::RefusalReason).
  std::string LastRefusalReason() const;

 private:
  sqlite3* handle_ = nullptr;
};

}  // namespace meterserver
