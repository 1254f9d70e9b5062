#pragma once
// Table "state" (key, value): the rows that carry a run across reboots.
// Rows ship with the database; setters only update. This accessor knows no
// key of its own: the run state (core/run_state/run_state.h) names them.

#include <map>
#include <string>

namespace core {

class State {
 public:
  static constexpr const char* kTable = "state";

  // "" when the key is missing, NULL or on an SQL error.
  static std::string GetValue(const std::string& key);
  // Every row, key to value (NULL reads as ""); empty on an SQL error.
  static std::map<std::string, std::string> GetAll();
  // The same into `rows`; false on an SQL error (`rows` then empty).
  static bool ReadAll(std::map<std::string, std::string>* rows);

  // 0, or -1 on an SQL error. A key without a row changes nothing.
  static int SetValue(const std::string& key, const std::string& value);
  static int SetInt(const std::string& key, int value);
  // Written with six decimals in the C locale's form.
  static int SetDouble(const std::string& key, double value);
  // Adds one to the key's count in the database itself, without reading it
  // here first (a NULL or negative count counts as 0). 0 on success.
  static int Increment(const std::string& key);

  // Every key but `kept_key` to NULL and `kept_key` to `kept_value`, in
  // one transaction: all of it or nothing. 0 on success, 1 on failure.
  static int Reset(const std::string& kept_key, const std::string& kept_value);
};

}  // namespace core
