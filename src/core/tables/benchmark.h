#pragma once
// Facts about the benchmark, table "benchmark" (key, value). Rows ship with
// the database; the setter only updates an existing key.

#include <string>

namespace core {

class Benchmark {
 public:
  static constexpr const char* kTable = "benchmark";

  // The value, or an empty text when the key is missing or SQL fails.
  static std::string GetValue(const std::string& key);
  // 0, also when no such key exists; -1 on an SQL error.
  static int SetValue(const std::string& key, const std::string& value);
};

}  // namespace core
