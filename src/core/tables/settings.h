#pragma once
// Run options, table "settings" (project_id, name, value, defvalue). A project
// id of 0 selects the global row (project_id NULL), any other id that
// project's copy. Global rows ship with the database; setters only update.

#include <string>

#include "core/tables/query.h"

namespace core {

class Settings {
 public:
  static constexpr const char* kTable = "settings";

  static std::string GetValue(const std::string& name, int project_id = 0);
  // True only for "1" and "TRUE".
  static bool GetBool(const std::string& name, int project_id = 0);
  // The leading-part integer; -1 when empty or missing.
  static int GetInt(const std::string& name, int project_id = 0);

  // How a read of one setting went, for a caller whose default is not what
  // the empty text converts to: the value is there, there is none (no row,
  // or a row whose value is NULL), or the read failed (an SQL error).
  using Found = query::Found;
  // The setting's value; `value` is set only for kValue.
  static Found Find(const std::string& name, int project_id, std::string* value);

  // 0 on success (also when no row matches), -1 on an SQL error.
  static int SetValue(const std::string& name, const std::string& value, int project_id = 0);
  static int SetInt(const std::string& name, int value, int project_id = 0);
  static int SetBool(const std::string& name, bool value, int project_id = 0);

  // Copies every global row, value and default, into rows of the project.
  static int CopyDefaults(int project_id);
  // Puts every global value back to its default.
  static int ResetToDefaults();
};

}  // namespace core
