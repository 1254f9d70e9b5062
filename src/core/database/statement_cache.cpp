#include "core/database/statement_cache.h"

namespace core {

Statement StatementCache::Take(const std::string& sql) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto kept = statements_.find(sql);
  if (kept == statements_.end()) return nullptr;
  Statement statement = std::move(kept->second);
  statements_.erase(kept);
  return statement;
}

void StatementCache::Keep(const std::string& sql, Statement statement) {
  // A reset ends the statement's read of the file, so a kept statement
  // holds no lock; the values go so none leaks into the next run.
  sqlite3_reset(statement.get());
  sqlite3_clear_bindings(statement.get());
  std::lock_guard<std::mutex> lock(mutex_);
  if (statements_.size() >= kCapacity) return;
  statements_.emplace(sql, std::move(statement));
}

void StatementCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  statements_.clear();
}

}  // namespace core
