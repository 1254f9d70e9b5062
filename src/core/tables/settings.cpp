#include "core/tables/settings.h"

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "platform/numbers.h"

namespace core {

std::string Settings::GetValue(const std::string& name, int project_id) {
  std::string value;
  int rc = project_id == 0
               ? ExecuteSql(WithTable("SELECT value FROM '%s' WHERE project_id IS NULL AND name = ?1", kTable),
                            {SqlArg::Text(name)}, TextRowCallback, &value)
               : ExecuteSql(WithTable("SELECT value FROM '%s' WHERE project_id = ?1 AND name = ?2", kTable),
                            {SqlArg::Int(project_id), SqlArg::Text(name)}, TextRowCallback, &value);
  return rc == 0 ? value : std::string();
}

bool Settings::GetBool(const std::string& name, int project_id) { return TextToBool(GetValue(name, project_id)); }

int Settings::GetInt(const std::string& name, int project_id) {
  return TextToIntOrMinusOne(GetValue(name, project_id));
}

int Settings::SetValue(const std::string& name, const std::string& value, int project_id) {
  int rc = project_id == 0
               ? ExecuteSql(WithTable("UPDATE '%s' SET value = ?1 WHERE project_id IS NULL AND name = ?2", kTable),
                            {SqlArg::Text(value), SqlArg::Text(name)})
               : ExecuteSql(WithTable("UPDATE '%s' SET value = ?1 WHERE project_id = ?2 AND name = ?3", kTable),
                            {SqlArg::Text(value), SqlArg::Int(project_id), SqlArg::Text(name)});
  return rc == 0 ? 0 : -1;
}

int Settings::SetInt(const std::string& name, int value, int project_id) {
  return SetValue(name, platform::FormatInt(value), project_id);
}

int Settings::SetBool(const std::string& name, bool value, int project_id) {
  return SetInt(name, value ? 1 : 0, project_id);
}

int Settings::CopyDefaults(int project_id) {
  int rc = ExecuteSql(WithTables("INSERT INTO '%s' (project_id, name, value, defvalue) "
                                 "SELECT ?1, name, value, defvalue FROM '%s' WHERE project_id IS NULL",
                                 kTable, kTable),
                      {SqlArg::Int(project_id)});
  return rc == 0 ? 0 : -1;
}

int Settings::ResetToDefaults() {
  int rc = ExecuteSql(WithTable("UPDATE '%s' SET value = defvalue WHERE project_id IS NULL", kTable));
  return rc == 0 ? 0 : -1;
}

}  // namespace core
