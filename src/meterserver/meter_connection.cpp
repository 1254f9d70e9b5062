#include "meterserver/meter_connection.h"

#include <memory>

#include "platform/numbers.h"

namespace meterserver {
namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

bool IsRawKey(const std::string& key) {
  if (key.size() != 64) return false;
  for (char c : key) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

int Bind(sqlite3_stmt* statement, int index, const BoundValue& value) {
  switch (value.kind) {
    case BoundValue::Kind::kInt: return sqlite3_bind_int64(statement, index, value.int_value);
    case BoundValue::Kind::kReal: return sqlite3_bind_double(statement, index, value.real_value);
    case BoundValue::Kind::kText:
      return sqlite3_bind_text(statement, index, value.text.data(), static_cast<int>(value.text.size()),
                               SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

}  // namespace

BoundValue BoundValue::Real(double value) {
  return {Kind::kReal, 0, platform::ParseLeadingReal(platform::FormatReal(value)), {}};
}

int MeterConnection::Open(const std::string& path) {
  Close();
  int rc = sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
  if (handle_ != nullptr) sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
  return rc;
}

int MeterConnection::ApplyKey(const std::string& hex_key) {
  if (handle_ == nullptr) return SQLITE_MISUSE;
  if (!IsRawKey(hex_key)) return SQLITE_ERROR;
  std::string statement = "PRAGMA key= \"x'" + hex_key + "'\"";
  return sqlite3_exec(handle_, statement.c_str(), nullptr, nullptr, nullptr);
}

int MeterConnection::Close() {
  if (handle_ == nullptr) return SQLITE_OK;
  int rc = sqlite3_close_v2(handle_);
  handle_ = nullptr;
  return rc;
}

int MeterConnection::Run(const std::string& sql, const std::vector<BoundValue>& values) {
  if (handle_ == nullptr) return SQLITE_MISUSE;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) return rc;
  for (size_t i = 0; i < values.size(); ++i) {
    rc = Bind(statement.get(), static_cast<int>(i + 1), values[i]);
    if (rc != SQLITE_OK) return rc;
  }
  for (;;) {
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
  }
}

}  // namespace meterserver
