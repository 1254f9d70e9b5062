#pragma once
// System-configuration items, table "sysconfig": templates (project_id NULL,
// ids 1..N) hold the choices for the next run, each project a copy of them
// with the same ids. With them the values an item saved before changing the
// machine: "sysconfig_state" and the saved-value columns of the four entry
// tables, keyed by the item's id.
//
// Text getters give "" on no row and on an SQL error; integer getters 0 and
// -1; setters 0 or -1.

#include <string>

namespace sysconfig {

class Sysconfig {
 public:
  static constexpr const char* kTable = "sysconfig";
  static constexpr const char* kStateTable = "sysconfig_state";
  static constexpr const char* kPowerPlanTable = "sysconfig_powerplan";
  static constexpr const char* kRegistryTable = "sysconfig_registrykeys";
  static constexpr const char* kServicesTable = "sysconfig_services";
  static constexpr const char* kTasksTable = "sysconfig_tasks";

  // Templates.
  static int GetId(const std::string& name);
  static std::string GetName(int id);
  static std::string GetPriority(int id);
  static int SetStatus(int id, bool enabled);
  // Status 1 for "Required" and "Recommended", 0 for "Optional" and
  // "Disabled", for ids 1 up to the template count; stops with -1 at the
  // first other priority (a missing id included). 0 also when the count
  // cannot be read.
  static int ResetStatusFromPriority();
  // False, with `reason` set to the condition's description, when a
  // precondition of the template does not hold ("SQL Error" when the lists
  // cannot be read); true otherwise, `reason` untouched. The only condition
  // that can fail is "TAMPER_PROTECTION", while tamper protection is on.
  static bool CheckPrecondition(int id, std::string* reason);

  // A project's copy.
  static bool IsEnabled(int id, int project_id);

  // Saved values.
  static int GetStateCount(int sysconfig_id);
  static std::string GetStateValue(int sysconfig_id, const std::string& key);
  static std::string GetStateStatus(int sysconfig_id, const std::string& key);
  static int AddState(int sysconfig_id, const std::string& key, const std::string& value, const std::string& status);
  static int SavePowerPlanOriginal(int sysconfig_id, const std::string& power_source, const std::string& setting_guid,
                                   const std::string& subsetting_guid, const std::string& orig_power_scheme,
                                   const std::string& orig_value);
  // An empty value name addresses the row of a whole key (value_name NULL),
  // whose saved value is not written.
  static int SaveRegistryOriginal(int sysconfig_id, const std::string& hkey, const std::string& key_name,
                                  const std::string& value_name, const std::string& orig_value,
                                  const std::string& orig_status);
  // The saved state of a whole-key row (value_name NULL) with its dump, so
  // that a key the item deletes comes back with its values.
  static int SaveRegistryKeyOriginal(int sysconfig_id, const std::string& hkey, const std::string& key_name,
                                     const std::string& orig_value, const std::string& orig_status);
  static int SaveServiceOriginal(int sysconfig_id, const std::string& service_name,
                                 const std::string& orig_startup_type, const std::string& orig_service_status);
  static int SaveTaskOriginal(int sysconfig_id, const std::string& task_name, const std::string& orig_state);
};

// Copies every template, with its current status, into rows of the project.
int CopySysconfigTemplates(int project_id);

// Whether any value an item saved before changing the machine is still
// kept, so that the machine may still carry a run's configuration. True
// also when that cannot be read: a restore of nothing changes nothing.
bool HoldsSavedConfiguration();

// Forgets every saved value: empties "sysconfig_state" and clears the saved
// columns of the entry tables. 0, or the number (1 to 5) of the first step
// that failed; later steps do not run.
int ResetSysconfigState();

}  // namespace sysconfig
