#pragma once
// Prepared statements kept for the next run of the same text: the tables
// run the same few statements again and again (a run's rows, a score
// computation's hundred writes), and preparing one costs more than running
// it. A statement is taken out while it runs, so a row callback that runs
// the same text again, or another thread, prepares a copy of its own.

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/database/statement.h"

namespace core {

class StatementCache {
 public:
  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The kept statement of this text, ready to bind; null when none is kept
  // or it is running elsewhere.
  Statement Take(const std::string& sql);
  // Keeps a statement that holds the whole text, reset and with its values
  // cleared; dropped when the cache is full or holds one already.
  void Keep(const std::string& sql, Statement statement);
  // Finalizes every kept statement; before the connection closes.
  void Clear();

 private:
  // Enough for every text the program runs in a steady state; texts made
  // with changing literals would otherwise grow it without end.
  static constexpr size_t kCapacity = 256;

  std::mutex mutex_;
  std::unordered_map<std::string, Statement> statements_;
};

}  // namespace core
