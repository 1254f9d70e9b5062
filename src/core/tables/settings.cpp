#include "core/tables/settings.h"

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "platform/numbers.h"

namespace core {

namespace {

// Selects the row's value into `callback`; false on an SQL error.
bool SelectValue(const std::string& name, int project_id, RowCallback callback, void* context) {
  // Project id 0 is the global row, whose project_id is NULL.
  if (project_id == 0) {
    return ExecuteSql(WithTable("SELECT value FROM '%s' WHERE project_id IS NULL AND name = ?1", Settings::kTable),
                      {SqlArg::Text(name)}, callback, context) == 0;
  }
  return ExecuteSql(WithTable("SELECT value FROM '%s' WHERE project_id = ?1 AND name = ?2", Settings::kTable),
                    {SqlArg::Int(project_id), SqlArg::Text(name)}, callback, context) == 0;
}

// The value of the row; false on an SQL error.
bool ReadValue(const std::string& name, int project_id, std::string* value) {
  return SelectValue(name, project_id, TextRowCallback, value);
}

// The first column of the last row, a NULL apart from any text.
struct FoundValue {
  bool present = false;
  std::string text;
};

int FoundValueCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  auto* found = static_cast<FoundValue*>(context);
  found->present = values[0] != nullptr;
  found->text = values[0] != nullptr ? values[0] : "";
  return 0;
}

}  // namespace

std::string Settings::GetValue(const std::string& name, int project_id) {
  std::string value;
  return ReadValue(name, project_id, &value) ? value : std::string();
}

bool Settings::GetBool(const std::string& name, int project_id) { return TextToBool(GetValue(name, project_id)); }

Settings::Found Settings::Find(const std::string& name, int project_id, std::string* value) {
  FoundValue found;
  if (!SelectValue(name, project_id, FoundValueCallback, &found)) return Found::kFailed;
  if (!found.present) return Found::kMissing;
  *value = found.text;
  return Found::kValue;
}

int Settings::GetInt(const std::string& name, int project_id) {
  return TextToIntOrMinusOne(GetValue(name, project_id));
}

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

int Settings::SetBool(const std::string& name, bool value, int project_id) {
  return SetInt(name, value ? 1 : 0, project_id);
}

int Settings::CopyDefaults(int project_id) {
  return query::Run(WithTables("INSERT INTO '%s' (project_id, name, value, defvalue) "
                               "SELECT ?1, name, value, defvalue FROM '%s' WHERE project_id IS NULL",
                               kTable, kTable),
                    {SqlArg::Int(project_id)});
}

int Settings::ResetToDefaults() {
  return query::Run(WithTable("UPDATE '%s' SET value = defvalue WHERE project_id IS NULL", kTable));
}

}  // namespace core
