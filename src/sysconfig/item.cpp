#include "sysconfig/item.h"

#include <wx/log.h>

#include <cstdio>
#include <utility>

#include "core/database/database.h"
#include "platform/text.h"
#include "platform/try_again.h"
#include "sysconfig/config_row.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {

// False when the table could not be read (the rows read before stay).
template <typename Entry, typename List>
bool LoadEntryTable(const char* table, int id, List* list) {
  std::vector<ConfigColumns> rows;
  const bool read = core::ExecuteSql(std::string("SELECT * from '") + table + "' WHERE sysconfig_id=?1",
                                     {core::SqlArg::Int(id)}, CollectConfigRow, &rows) == 0;
  for (const ConfigColumns& row : rows) {
    auto entry = std::make_unique<Entry>();
    for (const auto& column : row) {
      entry->SetField(column.first, column.second);
      std::printf("%s = %s\n", column.first.c_str(), column.second.c_str());
    }
    std::printf("\n");
    list->push_back(std::move(entry));
  }
  return read;
}

const char* PassName(int pass) { return pass == 0 ? "Save" : pass == 1 ? "Set" : "Restore"; }

}  // namespace

void SystemConfigItem::SetField(const std::string& column, const std::string& value) {
  using Item = SystemConfigItem;
  static const ConfigColumn<Item> kColumns[] = {
      {"id", &Item::id_},
      {"project_id", &Item::project_id_, -1},  // NULL: a template
      {"description", &Item::description_},
      {"priority", &Item::priority_},
      {"name", &Item::name_},
      {"status", &Item::enabled_},
      {"os", &Item::os_},
      {"precond", &Item::preconditions_},
      {"precond_desc", &Item::precondition_descriptions_},
      {"restore", &Item::restore_},
  };
  ReadConfigColumn(kColumns, column, value, this);
}

bool SystemConfigItem::LoadEntries() {
  // Every table is read, even after one failed.
  bool read = LoadEntryTable<SystemConfigItemPowerPlan>(Sysconfig::kPowerPlanTable, id_, &power_plans_);
  read = LoadEntryTable<SystemConfigItemWindowsRegistry>(Sysconfig::kRegistryTable, id_, &registry_) && read;
  read = LoadEntryTable<SystemConfigItemWindowsService>(Sysconfig::kServicesTable, id_, &services_) && read;
  read = LoadEntryTable<SystemConfigItemWindowsTask>(Sysconfig::kTasksTable, id_, &tasks_) && read;
  return read;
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
    // An entry's pass is whole on its own (its original read and stored, its
    // value written, its original put back), so a disk that refused it once
    // is asked again before the entry counts as failed.
    const bool done = platform::TryUpToThreeTimes([&entry, pass] {
      return (pass == Pass::kSave ? entry.Save() : pass == Pass::kSet ? entry.Set() : entry.Restore()) == 0;
    });
    if (done) return;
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
