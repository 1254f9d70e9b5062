#pragma once
// The run state that carries a run across reboots, table "state" (key,
// value). Rows ship with the database; setters only update.

#include <string>

namespace core {

// Codes of the run-state key "status".
enum RunStatus { kStatusNewRun = 0, kStatusCompleted = 1, kStatusUnknown = 2, kStatusResume = 3, kStatusCanceled = 4 };

class State {
 public:
  static constexpr const char* kTable = "state";

  static std::string GetValue(const std::string& key);
  // -1 when empty or missing.
  static int GetInt(const std::string& key);
  static bool GetBool(const std::string& key);
  // -1.0 when empty or missing.
  static double GetDouble(const std::string& key);
  // The code of the stored status name; 2 ("unknown") for any other text.
  static int GetStatus();

  static int SetValue(const std::string& key, const std::string& value);
  static int SetInt(const std::string& key, int value);
  static int SetDouble(const std::string& key, double value);
  // -1 for a code outside 0..4.
  static int SetStatus(int code);

  // Every key but "status" to NULL, then "status" to "newrun". 0 on success,
  // 1 on failure.
  static int Reset();

  // The name of a status code ("newrun" ... "canceled"); empty when unknown.
  static const char* StatusName(int code);
};

}  // namespace core
