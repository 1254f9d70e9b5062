/*
 * Reads and writes the rows behind the configuration items through parameterised SQL, keeping
 * nothing in memory between calls. Templates and project copies share one table, so a query for a
 * template asks for project_id IS NULL and one for a copy names its project. Table names go into
 * the SQL text through WithTable, while values are bound as ?1, ?2 and so on. The saving methods
 * record what the machine had, HoldsSavedConfiguration tells whether such values are left, and
 * ResetSysconfigState forgets them, so a reset before a restore would lose the values to restore.
 */
#include "sysconfig/tables.h"

#include <vector>

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "system/security_state.h"

namespace sysconfig {

using core::ExecuteSql;
using core::IntRowCallback;
using core::SqlArg;
using core::TextRowCallback;
using core::WithTable;
using core::WithTables;
namespace query = core::query;

namespace {

// A column name cannot be bound as a parameter, so it is joined into the text before WithTable
// fills in the '%s'. The joined text is still a format at that point, so the column must be a
// plain name without a percent sign; the callers here pass literals.
std::string TemplateColumnSql(const char* column) {
  return WithTable((std::string("SELECT ") + column + " FROM '%s' WHERE id = ?1 AND project_id IS NULL").c_str(),
                   Sysconfig::kTable);
}

// Splits at ","; an empty text gives nothing and a trailing comma no item.
std::vector<std::string> SplitList(const std::string& text) {
  // "A,B," gives "A" and "B": after the second comma start is 4, the size of the text, and the
  // loop ends. "A,,B" gives three items with an empty one in the middle, so positions stay aligned
  // between two parallel lists.
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    // The last item runs to the end of the text; start then becomes size + 1, which ends the loop.
    if (comma == std::string::npos) comma = text.size();
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// Tells a failed statement apart from an empty value, which the query::Text getters do not, as
// they answer "" for both. CheckPrecondition depends on that difference.
bool ReadTemplateColumn(int id, const char* column, std::string* value) {
  return ExecuteSql(TemplateColumnSql(column), {SqlArg::Int(id)}, TextRowCallback, value) == 0;
}

}  // namespace

int Sysconfig::GetId(const std::string& name) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE name = ?1 AND project_id IS NULL", kTable),
                    {SqlArg::Text(name)});
}

std::string Sysconfig::GetName(int id) { return query::Text(TemplateColumnSql("name"), {SqlArg::Int(id)}); }

std::string Sysconfig::GetPriority(int id) { return query::Text(TemplateColumnSql("priority"), {SqlArg::Int(id)}); }

// Reads the project's copy, so a later SetStatus on the template with the same id does not change
// the answer.
bool Sysconfig::IsEnabled(int id, int project_id) {
  return query::Flag(WithTable("SELECT status FROM '%s' WHERE id = ?1 AND project_id = ?2", kTable),
                     {SqlArg::Int(id), SqlArg::Int(project_id)});
}

// Project copies carry the same ids as the templates; the NULL condition keeps their status
// untouched.
int Sysconfig::SetStatus(int id, bool enabled) {
  return query::Run(WithTable("UPDATE '%s' SET status = ?1 WHERE id = ?2 AND project_id IS NULL", kTable),
                    {SqlArg::Int(enabled ? 1 : 0), SqlArg::Int(id)});
}

int Sysconfig::ResetStatusFromPriority() {
  int count = 0;
  if (ExecuteSql(WithTable("SELECT COUNT(*) FROM '%s' WHERE project_id IS NULL", kTable), {}, IntRowCallback,
                 &count) != 0) {
    return 0;
  }
  // The loop takes the template ids to run from 1 without gaps. With ids 1, 2 and 4 the count is
  // 3: ids 1 and 2 are updated, id 3 yields an empty priority and ends the run with -1, and id 4
  // is not reached.
  for (int id = 1; id <= count; ++id) {
    std::string priority = GetPriority(id);
    int status;
    if (priority == "Required" || priority == "Recommended") {
      status = 1;
    } else if (priority == "Optional" || priority == "Disabled") {
      status = 0;
    } else {
      // Ids handled before this one keep the status just given to them.
      return -1;
    }
    SetStatus(id, status == 1);
  }
  return 0;
}

bool Sysconfig::CheckPrecondition(int id, std::string* reason) {
  std::string conditions;
  std::string descriptions;
  if (!ReadTemplateColumn(id, "precond", &conditions) || !ReadTemplateColumn(id, "precond_desc", &descriptions)) {
    *reason = "SQL Error";
    return false;
  }
  // Conditions and descriptions are paired by position, so a comma inside a description would
  // split it and shift the ones after it. With fewer descriptions than conditions, the reason for
  // an unmatched condition is empty.
  std::vector<std::string> names = SplitList(conditions);
  std::vector<std::string> texts = SplitList(descriptions);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "TAMPER_PROTECTION" && sys::IsTamperProtectionEnabled()) {
      *reason = i < texts.size() ? texts[i] : std::string();
      return false;
    }
  }
  return true;
}

// A single INSERT ... SELECT puts ?1 where the templates have NULL and keeps each id, so IsEnabled
// finds the copy under the template's id. The NULL filter keeps the copies of other projects out.
int CopySysconfigTemplates(int project_id) {
  return query::Run(WithTables("INSERT INTO '%s' (id, project_id, name, description, priority, status, os, precond, "
                               "precond_desc, restore) SELECT id, ?1, name, description, priority, status, os, "
                               "precond, precond_desc, restore FROM '%s' WHERE project_id IS NULL",
                               Sysconfig::kTable, Sysconfig::kTable),
                    {SqlArg::Int(project_id)});
}

int Sysconfig::GetStateCount(int sysconfig_id) {
  return query::Int(WithTable("SELECT COUNT(*) FROM '%s' WHERE sysconfig_id=?1", kStateTable),
                    {SqlArg::Int(sysconfig_id)});
}

std::string Sysconfig::GetStateValue(int sysconfig_id, const std::string& key) {
  return query::Text(WithTable("SELECT value FROM '%s' WHERE sysconfig_id = ?1 AND key = ?2", kStateTable),
                     {SqlArg::Int(sysconfig_id), SqlArg::Text(key)});
}

std::string Sysconfig::GetStateStatus(int sysconfig_id, const std::string& key) {
  return query::Text(WithTable("SELECT status FROM '%s' WHERE sysconfig_id = ?1 AND key = ?2", kStateTable),
                     {SqlArg::Int(sysconfig_id), SqlArg::Text(key)});
}

// A plain INSERT: it neither looks for nor replaces an earlier row with the same item and key.
int Sysconfig::AddState(int sysconfig_id, const std::string& key, const std::string& value,
                        const std::string& status) {
  return query::Run(
      WithTable("INSERT INTO '%s' (sysconfig_id, key, value, status) VALUES (?1, ?2, ?3, ?4)", kStateTable),
      {SqlArg::Int(sysconfig_id), SqlArg::Text(key), SqlArg::Text(value), SqlArg::Text(status)});
}

// This updates a row that must already exist; when none matches, nothing is inserted. power_source
// is part of the match, so the same setting for another power source keeps its own saved pair.
int Sysconfig::SavePowerPlanOriginal(int sysconfig_id, const std::string& power_source,
                                     const std::string& setting_guid, const std::string& subsetting_guid,
                                     const std::string& orig_power_scheme, const std::string& orig_value) {
  return query::Run(WithTable("UPDATE '%s' SET orig_power_scheme = ?1, orig_value = ?2 WHERE sysconfig_id = ?3 AND "
                              "power_source = ?4 AND setting_guid=?5 AND subsetting_guid=?6",
                              kPowerPlanTable),
                    {SqlArg::Text(orig_power_scheme), SqlArg::Text(orig_value), SqlArg::Int(sysconfig_id),
                     SqlArg::Text(power_source), SqlArg::Text(setting_guid), SqlArg::Text(subsetting_guid)});
}

int Sysconfig::SaveRegistryOriginal(int sysconfig_id, const std::string& hkey, const std::string& key_name,
                                    const std::string& value_name, const std::string& orig_value,
                                    const std::string& orig_status) {
  // In SQL nothing equals NULL, so comparing value_name with a bound "" would miss the row of a
  // whole key. It needs IS NULL and therefore a statement of its own.
  if (value_name.empty()) {
    return query::Run(WithTable("UPDATE '%s' SET orig_status = ?1 WHERE sysconfig_id = ?2 AND hkey = ?3 AND "
                                "key_name = ?4 AND value_name is NULL",
                                kRegistryTable),
                      {SqlArg::Text(orig_status), SqlArg::Int(sysconfig_id), SqlArg::Text(hkey),
                       SqlArg::Text(key_name)});
  }
  return query::Run(WithTable("UPDATE '%s' SET orig_value = ?1, orig_status = ?2 WHERE sysconfig_id = ?3 AND "
                              "hkey = ?4 AND key_name = ?5 AND value_name = ?6",
                              kRegistryTable),
                    {SqlArg::Text(orig_value), SqlArg::Text(orig_status), SqlArg::Int(sysconfig_id),
                     SqlArg::Text(hkey), SqlArg::Text(key_name), SqlArg::Text(value_name)});
}

// Addresses the same row as the empty-name branch of SaveRegistryOriginal, but fills orig_value as
// well.
int Sysconfig::SaveRegistryKeyOriginal(int sysconfig_id, const std::string& hkey, const std::string& key_name,
                                       const std::string& orig_value, const std::string& orig_status) {
  return query::Run(WithTable("UPDATE '%s' SET orig_value = ?1, orig_status = ?2 WHERE sysconfig_id = ?3 AND "
                              "hkey = ?4 AND key_name = ?5 AND value_name is NULL",
                              kRegistryTable),
                    {SqlArg::Text(orig_value), SqlArg::Text(orig_status), SqlArg::Int(sysconfig_id),
                     SqlArg::Text(hkey), SqlArg::Text(key_name)});
}

// The start type and the status are written together, so a service's row does not mix values from
// two different saves.
int Sysconfig::SaveServiceOriginal(int sysconfig_id, const std::string& service_name,
                                   const std::string& orig_startup_type, const std::string& orig_service_status) {
  return query::Run(WithTable("UPDATE '%s' SET orig_startup_type = ?1, orig_service_status = ?2 WHERE "
                              "sysconfig_id = ?3 AND service_name = ?4",
                              kServicesTable),
                    {SqlArg::Text(orig_startup_type), SqlArg::Text(orig_service_status), SqlArg::Int(sysconfig_id),
                     SqlArg::Text(service_name)});
}

int Sysconfig::SaveTaskOriginal(int sysconfig_id, const std::string& task_name, const std::string& orig_state) {
  return query::Run(
      WithTable("UPDATE '%s' SET orig_state = ?1 WHERE sysconfig_id = ?2 AND task_name = ?3", kTasksTable),
      {SqlArg::Text(orig_state), SqlArg::Int(sysconfig_id), SqlArg::Text(task_name)});
}

bool HoldsSavedConfiguration() {
  // The same saved columns that ResetSysconfigState clears.
  const std::string sql =
      WithTable("SELECT (SELECT count(*) FROM '%s')", Sysconfig::kStateTable) +
      WithTable(" + (SELECT count(*) FROM '%s' WHERE orig_power_scheme IS NOT NULL OR orig_value IS NOT NULL)",
                Sysconfig::kPowerPlanTable) +
      WithTable(" + (SELECT count(*) FROM '%s' WHERE orig_value IS NOT NULL OR orig_status IS NOT NULL)",
                Sysconfig::kRegistryTable) +
      WithTable(" + (SELECT count(*) FROM '%s' WHERE orig_startup_type IS NOT NULL OR orig_service_status IS NOT NULL)",
                Sysconfig::kServicesTable) +
      WithTable(" + (SELECT count(*) FROM '%s' WHERE orig_state IS NOT NULL)", Sysconfig::kTasksTable);
  // The sub-selects add up to one number: two state rows and one service row with both columns set
  // give 3. A failed read gives -1, which is not 0 either and so also answers true.
  return query::Int(sql, {}, -1, -1) != 0;
}

int ResetSysconfigState() {
  // The position in this array is the number reported on failure, so reordering the steps changes
  // what a returned number means. A new saved column has to be cleared here and counted in
  // HoldsSavedConfiguration.
  const std::string steps[] = {
      WithTable("DELETE FROM '%s'", Sysconfig::kStateTable),
      WithTable("UPDATE '%s' SET orig_power_scheme = NULL, orig_value = NULL", Sysconfig::kPowerPlanTable),
      WithTable("UPDATE '%s' SET orig_value = NULL, orig_status = NULL", Sysconfig::kRegistryTable),
      WithTable("UPDATE '%s' SET orig_startup_type = NULL, orig_service_status = NULL", Sysconfig::kServicesTable),
      WithTable("UPDATE '%s' SET orig_state = NULL", Sysconfig::kTasksTable),
  };
  // The bound has to match the length of the array. If the third step fails, 3 is returned and the
  // first two have already run.
  for (int step = 0; step < 5; ++step) {
    if (query::Run(steps[step]) != 0) return step + 1;
  }
  return 0;
}

}  // namespace sysconfig
