/*
 * Loads the rows of table "sysconfig" into an item set and runs the save, set and restore passes
 * over it. Apply and RestoreItems each load a set of their own, so the originals pass from one to
 * the other through the database, not through memory. Apply walks its set forwards, saving and
 * then setting, and stops at the first failing item. RestoreItems walks backwards, goes on past
 * failures, and clears the stored state only when nothing failed.
 */
#include "sysconfig/apply_restore.h"

#include <wx/log.h>

#include <cstdio>
#include <utility>

#include "core/database/database.h"
#include "core/database/read_again.h"
#include "platform/text.h"
#include "platform/windows_identity.h"
#include "sysconfig/config_row.h"
#include "sysconfig/power_scheme_item.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {

// Joins the two numbers in the form the os lists are compared with, so 6 and 1 give "6.1". When
// the identity cannot be loaded the text is empty, and an item that lists versions is left out.
std::string RunningVersion() {
  platform::WindowsIdentity identity;
  if (!platform::WindowsIdentity::Load(&identity).ok()) return std::string();
  return std::to_string(identity.major_version()) + "." + std::to_string(identity.minor_version());
}

int CallPass(SystemConfigItem& item, int mode) {
  return mode == 0 ? item.Save() : mode == 1 ? item.Set() : item.Restore();
}

const char* PassMessage(int mode) {
  return mode == 0   ? "Save configuration item: %s"
         : mode == 1 ? "Set configuration item: %s"
                     : "Restore configuration item: %s";
}

std::unique_ptr<SystemConfigItemSet> LoadItemsOnce(int project_id) {
  auto set = std::make_unique<SystemConfigItemSet>();
  std::vector<ConfigColumns> rows;
  // In SQL an equals sign never matches NULL, so the templates, whose project_id is NULL, need a
  // query of their own.
  const int read = project_id <= 0
                       ? core::ExecuteSql("SELECT * from sysconfig WHERE project_id IS NULL", CollectConfigRow, &rows)
                       : core::ExecuteSql("SELECT * from sysconfig WHERE project_id=?1",
                                          {core::SqlArg::Int(project_id)}, CollectConfigRow, &rows);
  if (read != 0) set->MarkIncomplete();
  const std::string version = RunningVersion();
  for (const ConfigColumns& row : rows) {
    std::string name;
    // The factory needs the name before the item exists, so the row is walked once for it and
    // again to fill the item.
    for (const auto& column : row) {
      if (column.first == "name") name = column.second;
    }
    std::unique_ptr<SystemConfigItem> item = SystemConfigItemFactory::Create(name);
    for (const auto& column : row) {
      item->SetField(column.first, column.second);
      std::printf("%s = %s\n", column.first.c_str(), column.second.c_str());
    }
    std::printf("\n");
    const std::vector<std::string>& os = item->GetOsList();
    bool kept = os.empty();
    for (const std::string& v : os) kept = kept || v == version;
    // Left out before its entries are read, so an entry table that fails for another version's
    // item cannot mark the set incomplete.
    if (!kept) continue;
    if (!item->LoadEntries()) set->MarkIncomplete();
    set->Append(std::move(item));
  }
  return set;
}

}  // namespace

SystemConfigItem* SystemConfigItemSet::Item(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

std::unique_ptr<SystemConfigItem> SystemConfigItemFactory::Create(const std::string& name) {
  if (name == "PowerScheme") return std::make_unique<SystemConfigPowerScheme>();
  return std::make_unique<SystemConfigItem>();
}

std::unique_ptr<SystemConfigItemSet> LoadSystemConfigItems(int project_id) {
  // Read again when the disk refused a read once: an item left out would
  // stay changed on the machine, or keep the run from ending as restored.
  std::unique_ptr<SystemConfigItemSet> set;
  core::ReadAgainOnce([&set, project_id] {
    // Each reading starts a new set, so a second one replaces the first instead of adding its
    // items twice.
    set = LoadItemsOnce(project_id);
    return set->IsComplete();
  });
  return set;
}

int RunConfigItems(const SystemConfigItemSet& set, int mode) {
  for (int i = 0; i < set.GetCount(); ++i) {
    SystemConfigItem* item = set.Item(i);
    if (!item->IsEnabled()) continue;
    const wxString description = platform::FromUtf8(item->GetDescription());
    wxLogMessage(PassMessage(mode), description);
    const int rc = CallPass(*item, mode);
    if (rc != 0) {
      wxLogError("Failed command: %s (%d)", description, rc);
      return rc;
    }
  }
  return 0;
}

bool InitializeCom() { return true; }

bool SystemConfigApp::Apply(int project_id) {
  // Both passes run over this one set, so Set works on the entries that Save has just filled.
  std::unique_ptr<SystemConfigItemSet> set = LoadSystemConfigItems(project_id);
  if (!InitializeCom()) return false;
  if (RunConfigItems(*set, 0) != 0) return false;  // nothing was changed
  return RunConfigItems(*set, 1) == 0;
}

bool SystemConfigApp::Restore(int project_id) { return RestoreItems(project_id).Any(); }

RestoreFailures SystemConfigApp::RestoreItems(int project_id) {
  RestoreFailures failures;
  std::unique_ptr<SystemConfigItemSet> set = LoadSystemConfigItems(project_id);
  if (!InitializeCom()) {
    failures.unread = true;
    return failures;
  }
  // What was read is put back even when the rest could not be read.
  if (!set->IsComplete()) {
    wxLogError("The saved system configuration could not be read");
    failures.unread = true;
  }
  // Items set as A, B, C are undone as C, B, A, so a later change is gone before the one it may
  // rest on.
  for (int i = set->GetCount() - 1; i >= 0; --i) {
    SystemConfigItem* item = set->Item(i);
    if (!item->IsEnabled()) continue;
    const wxString description = platform::FromUtf8(item->GetDescription());
    wxLogMessage("Restore configuration item: %s", description);
    const int rc = item->Restore();
    if (rc != 0) {
      wxLogError("Failed command: %s (%d)", description, rc);
      failures.items.push_back(item->GetName() + " (" + item->GetDescription() + ")");
    }
  }
  // An unread part counts as a failure too, so the state stays even when each loaded item was
  // restored.
  if (failures.Any()) {
    wxLogError("Keeping the saved system configuration: a restore failed");
    return failures;
  }
  const int reset = ResetSysconfigState();
  if (reset != 0) wxLogError("Failed to Reset Sysconfig State: (%d)", reset);
  return failures;
}

}  // namespace sysconfig
