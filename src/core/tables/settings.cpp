/*
 * Reads and writes options held as text, either in the global row or in a project's copy. Typed
 * getters convert what GetValue returns, and typed setters format their value and end in SetValue.
 * Reads share SelectValue, which makes the choice between global and project row; SetValue makes
 * the same choice for writes. CopyDefaults has to run for a project before its own rows can be
 * read or updated.
 */
#include "core/tables/settings.h"

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "platform/numbers.h"

namespace core {

namespace {

// The statement that selects the row's value. Project id 0 is the global
// row, whose project_id is NULL.
struct ValueQuery {
  std::string sql;
  SqlArgs args;
};
// The two cases need separate statements because "project_id = NULL" is never true in SQL; only IS
// NULL finds the global row. The name is therefore ?1 in the first and ?2 in the second, and the
// argument lists follow that order.
ValueQuery SelectValue(const std::string& name, int project_id) {
  if (project_id == 0) {
    return {WithTable("SELECT value FROM '%s' WHERE project_id IS NULL AND name = ?1", Settings::kTable),
            {SqlArg::Text(name)}};
  }
  return {WithTable("SELECT value FROM '%s' WHERE project_id = ?1 AND name = ?2", Settings::kTable),
          {SqlArg::Int(project_id), SqlArg::Text(name)}};
}

}  // namespace

std::string Settings::GetValue(const std::string& name, int project_id) {
  const ValueQuery select = SelectValue(name, project_id);
  return query::Text(select.sql, select.args);
}

bool Settings::GetBool(const std::string& name, int project_id) { return TextToBool(GetValue(name, project_id)); }

Settings::Found Settings::Find(const std::string& name, int project_id, std::string* value) {
  const ValueQuery select = SelectValue(name, project_id);
  return query::FindText(select.sql, select.args, value);
}

int Settings::GetInt(const std::string& name, int project_id) {
  return TextToIntOrMinusOne(GetValue(name, project_id));
}

// An UPDATE creates no row, so setting an unknown name, or a project without copies, leaves the
// table as it was.
int Settings::SetValue(const std::string& name, const std::string& value, int project_id) {
  if (project_id == 0) {
    return query::Run(WithTable("UPDATE '%s' SET value = ?1 WHERE project_id IS NULL AND name = ?2", kTable),
                      {SqlArg::Text(value), SqlArg::Text(name)});
  }
  return query::Run(WithTable("UPDATE '%s' SET value = ?1 WHERE project_id = ?2 AND name = ?3", kTable),
                    {SqlArg::Text(value), SqlArg::Int(project_id), SqlArg::Text(name)});
}

int Settings::SetInt(const std::string& name, int value, int project_id) {
  return SetValue(name, platform::FormatInt(value), project_id);
}

// Stores "1" or "0"; GetBool takes "1" as true and "0" as false.
int Settings::SetBool(const std::string& name, bool value, int project_id) {
  return SetInt(name, value ? 1 : 0, project_id);
}

// Reads and fills the same table: ?1 is a constant in the SELECT, so each global row yields one
// row with the new project id. The current global value is copied, not reset to the default. The
// id must not be 0, as the other methods look for 0 under NULL.
int Settings::CopyDefaults(int project_id) {
  return query::Run(WithTables("INSERT INTO '%s' (project_id, name, value, defvalue) "
                               "SELECT ?1, name, value, defvalue FROM '%s' WHERE project_id IS NULL",
                               kTable, kTable),
                    {SqlArg::Int(project_id)});
}

// Projects' copies keep their values, since only rows with a NULL project_id match.
int Settings::ResetToDefaults() {
  return query::Run(WithTable("UPDATE '%s' SET value = defvalue WHERE project_id IS NULL", kTable));
}

}  // namespace core
