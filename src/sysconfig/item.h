#pragma once
// A system-configuration item: one named machine change that a run makes and
// can undo (a row of table "sysconfig"), made of power-plan, registry,
// service and task entries. Save saves every entry, Set applies every entry,
// Restore puts every saved entry back (when the item's restore flag is on).

#include <memory>
#include <string>
#include <vector>

#include "sysconfig/power_plan_entry.h"
#include "sysconfig/registry_entry.h"
#include "sysconfig/service_and_task_entries.h"

namespace sysconfig {

using SystemConfigItemPowerPlanList = std::vector<std::unique_ptr<SystemConfigItemPowerPlan>>;
using SystemConfigItemWindowsRegistryList = std::vector<std::unique_ptr<SystemConfigItemWindowsRegistry>>;
using SystemConfigItemWindowsServicesList = std::vector<std::unique_ptr<SystemConfigItemWindowsService>>;
using SystemConfigItemWindowsTasksList = std::vector<std::unique_ptr<SystemConfigItemWindowsTask>>;

class SystemConfigItem {
 public:
  SystemConfigItem() = default;
  virtual ~SystemConfigItem() = default;
  SystemConfigItem(const SystemConfigItem&) = delete;
  SystemConfigItem& operator=(const SystemConfigItem&) = delete;

  // 1 when an entry failed to save (each failure is logged), else 0.
  virtual int Set();
  virtual int Save();
  // 0 with the restore flag off (logged). Otherwise 1 when an entry failed
  // to restore: a restore that did not happen is never reported as done.
  virtual int Restore();

  const std::string& GetName() const { return name_; }
  const std::string& GetDescription() const { return description_; }
  const std::string& GetPriority() const { return priority_; }
  int GetId() const { return id_; }
  int GetProjectId() const { return project_id_; }
  bool IsEnabled() const { return enabled_; }
  bool IsRestoreEnabled() const { return restore_; }
  const std::vector<std::string>& GetOsList() const { return os_; }
  // Sets the flag and stores it as the status of the item's template row.
  int SetEnabled(bool enabled);
  bool CheckPreconditions(std::string* reason) const;

  // One column of the item's "sysconfig" row.
  void SetField(const std::string& column, const std::string& value);
  // Reads the item's entries from the four entry tables; false when one of
  // them could not be read.
  bool LoadEntries();

  const SystemConfigItemPowerPlanList& power_plans() const { return power_plans_; }
  const SystemConfigItemWindowsRegistryList& registry_entries() const { return registry_; }
  const SystemConfigItemWindowsServicesList& services() const { return services_; }
  const SystemConfigItemWindowsTasksList& tasks() const { return tasks_; }

 private:
  enum class Pass { kSave, kSet, kRestore };
  // Runs the pass over every entry in kind order; true when all succeeded.
  bool RunEntries(Pass pass);

  std::string name_, description_, priority_;
  std::vector<std::string> os_, preconditions_, precondition_descriptions_;
  int id_ = 0;
  int project_id_ = -1;
  bool enabled_ = true;
  bool restore_ = false;
  SystemConfigItemPowerPlanList power_plans_;
  SystemConfigItemWindowsRegistryList registry_;
  SystemConfigItemWindowsServicesList services_;
  SystemConfigItemWindowsTasksList tasks_;
};

}  // namespace sysconfig
