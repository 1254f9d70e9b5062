#pragma once
// Projects, table "project": one row per benchmark run as the user started
// it. The current project is the one with the highest id.
//
// Integer getters give 0 when no row matches and -1 on an SQL error; text
// getters "" for both; flags false for both; setters 0 or -1.

#include <wx/datetime.h>

#include <string>
#include <vector>

#include "core/tables/query.h"

namespace core {

class Project {
 public:
  static constexpr const char* kTable = "project";

  static int GetMaxId();
  static std::string GetName(int id);
  // The name, told apart from a project that is not there (kMissing) and
  // a read that failed (kFailed); `name` is set only for kValue.
  static query::Found FindName(int id, std::string* name);
  static std::vector<std::string> GetNames();
  static int GetIterations(int id);
  // The stored list split at ","; empty for an empty text.
  static std::vector<std::string> GetScenarioList(int id);
  // Invalid when unset, unreadable or missing.
  static wxDateTime GetEndTime(int id);
  static int GetErrorNumber(int id);
  static std::string GetErrorMessage(int id);
  // The project's error number (a NULL one as 0) and text; false when no
  // row has the id or the read failed, which the getters above cannot tell
  // from a project without an error.
  static bool ReadError(int id, int* number, std::string* message);
  // The same, telling a project that is not there (kMissing) from a read
  // that failed (kFailed).
  static query::Found FindError(int id, int* number, std::string* message);
  static bool IsValid(int id);
  static bool IsEnergyTest(int id);
  static bool IsBatteryTest(int id);

  static int SetName(int id, const std::string& name);
  static int SetIterations(int id, int count);
  static int SetScenarioList(int id, const std::vector<std::string>& abbrs);
  static int SetEnergyTest(int id, bool energy_test);
  // Written as local "%Y-%m-%d %H:%M:%S".
  static int SetEndTime(int id, const wxDateTime& when);
  static int SetErrorNumber(int id, int code);
  static int SetErrorMessage(int id, const std::string& text);
  // Code and text in one statement: how a failure is recorded.
  static int SetError(int id, int code, const std::string& text);
  static int SetValid(int id, bool valid);
  // The empty text clears the column (NULL).
  static int SetValidDesc(int id, const std::string& text);

  // Forgets the cached id base, so that the next CreateProject reads it again
  // (after the connection was opened on another database file).
  static void ForgetIdBase();
};

// Inserts a new project row and returns its id, or -1 when the insert fails.
// Ids continue after the highest id in the table, so a project created after
// rows were deleted never takes the id of one that is still there.
int CreateProject(const std::string& name, int iterations, const std::string& scenario_list, bool energy_test,
                  bool battery_test);

}  // namespace core
