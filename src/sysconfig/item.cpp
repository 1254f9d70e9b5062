#include "sysconfig/item.h"

#include <wx/log.h>

#include <cstdio>
#include <utility>

#include "core/database/database.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {


template <typename Entry, typename List>
void LoadEntryTable(const char* table, int id, List* list) {
  std::vector<ConfigColumns> rows;
  core::ExecuteSql(std::string("SELECT * from '") + table + "' WHERE sysconfig_id=?1", {core::SqlArg::Int(id)},
                   CollectConfigRow, &rows);
  for (const ConfigColumns& row : rows) {
    auto entry = std::make_unique<Entry>();
    for (const auto& column : row) {
      entry->SetField(column.first, column.second);
      std::printf("%s = %s\n", column.first.c_str(), column.second.c_str());
    }
    std::printf("\n");
    list->push_back(std::move(entry));
  }
}

const char* PassName(int pass) { return pass == 0 ? "Save" : pass == 1 ? "Set" : "Restore"; }

}  // namespace

int CollectConfigRow(void* context, int count, char** values, char** names) {
  auto* rows = static_cast<std::vector<ConfigColumns>*>(context);
  ConfigColumns row;
  for (int i = 0; i < count; ++i) row.emplace_back(names[i], values[i] != nullptr ? values[i] : "");
  rows->push_back(std::move(row));
  return 0;
}

std::vector<std::string> SplitConfigList(const std::string& text) {
  std::vector<std::string> tokens;
  if (text.empty()) return tokens;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      if (start < text.size()) tokens.push_back(text.substr(start));
      return tokens;
    }
    tokens.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

void SystemConfigItem::SetField(const std::string& column, const std::string& value) {
  if (column == "id") id_ = platform::ParseLeadingInt(value);
  else if (column == "project_id") project_id_ = value.empty() ? -1 : platform::ParseLeadingInt(value);
  else if (column == "description") description_ = value;
  else if (column == "priority") priority_ = value;
  else if (column == "name") name_ = value;
  else if (column == "status") enabled_ = platform::ParseLeadingInt(value) == 1;
  else if (column == "os") {
    for (const std::string& t : SplitConfigList(value)) os_.push_back(t);
  } else if (column == "precond") {
    for (const std::string& t : SplitConfigList(value)) preconditions_.push_back(t);
  } else if (column == "precond_desc") {
    for (const std::string& t : SplitConfigList(value)) precondition_descriptions_.push_back(t);
  } else if (column == "restore") restore_ = platform::ParseLeadingInt(value) == 1;
}

void SystemConfigItem::LoadEntries() {
  LoadEntryTable<SystemConfigItemPowerPlan>(Sysconfig::kPowerPlanTable, id_, &power_plans_);
  LoadEntryTable<SystemConfigItemWindowsRegistry>(Sysconfig::kRegistryTable, id_, &registry_);
  LoadEntryTable<SystemConfigItemWindowsService>(Sysconfig::kServicesTable, id_, &services_);
  LoadEntryTable<SystemConfigItemWindowsTask>(Sysconfig::kTasksTable, id_, &tasks_);
}

int SystemConfigItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  return Sysconfig::SetStatus(id_, enabled);
}

bool SystemConfigItem::CheckPreconditions(std::string* reason) const {
  return Sysconfig::CheckPrecondition(id_, reason);
}

bool SystemConfigItem::RunEntries(Pass pass) {
  bool all_ok = true;
  auto run = [&](SystemConfigEntry& entry) {
    const int rc = pass == Pass::kSave ? entry.Save() : pass == Pass::kSet ? entry.Set() : entry.Restore();
    if (rc == 0) return;
    all_ok = false;
    const std::string format =
        std::string(PassName(static_cast<int>(pass))) + " " + entry.KindName() + " failed for ID: %ld: %s";
    wxLogError(wxString::FromUTF8(format.c_str()), static_cast<long>(entry.sysconfig_id()),
               platform::FromUtf8(description_));
  };
  if (pass != Pass::kRestore) {
    for (auto& e : power_plans_) run(*e);
    for (auto& e : registry_) run(*e);
    for (auto& e : services_) run(*e);
    for (auto& e : tasks_) run(*e);
    return all_ok;
  }
  // Undone in the reverse order of the changes, so that a deleted key is
  // back before the values in it are written back.
  for (auto e = tasks_.rbegin(); e != tasks_.rend(); ++e) run(**e);
  for (auto e = services_.rbegin(); e != services_.rend(); ++e) run(**e);
  for (auto e = registry_.rbegin(); e != registry_.rend(); ++e) run(**e);
  for (auto e = power_plans_.rbegin(); e != power_plans_.rend(); ++e) run(**e);
  return all_ok;
}

int SystemConfigItem::Save() { return RunEntries(Pass::kSave) ? 0 : 1; }

int SystemConfigItem::Set() {
  // A failed entry is logged and does not stop the run.
  RunEntries(Pass::kSet);
  return 0;
}

int SystemConfigItem::Restore() {
  if (!restore_) {
    wxLogError("Restore Disabled for ID: %ld: %s", static_cast<long>(id_), platform::FromUtf8(description_));
    return 0;
  }
  return RunEntries(Pass::kRestore) ? 0 : 1;
}

}  // namespace sysconfig
