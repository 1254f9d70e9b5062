#include "controller/machine_restore.h"

#include <wx/log.h>

#include "harness/actions/protected_files.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/restore_choice.h"
#include "sysconfig/tables.h"

namespace controller {

bool PutMachineBack(int project_id, std::vector<std::string>* undone) {
  static const char* const kTag = "controller::PutMachineBack";
  undone->clear();
  if (!harness::RestoreProtectedFiles()) {
    undone->push_back("the workload files (their list could not be read, or one could not be put back)");
  }
  // Nothing saved: the plan restored it, or nothing was ever applied. (A
  // saved state that cannot be read counts as kept.)
  if (project_id <= 0 || !sysconfig::HoldsSavedConfiguration()) return undone->empty();
  // A run started with "disablerestoresc" keeps its configuration.
  if (!sysconfig::RestoresAtRunEnd(project_id)) return undone->empty();
  wxLogMessage("%s: putting the machine's configuration back", kTag);
  sysconfig::SystemConfigApp configuration;
  const sysconfig::RestoreFailures failures = configuration.RestoreItems(project_id);
  if (failures.unread) undone->push_back("the system configuration (its saved items could not be read)");
  undone->insert(undone->end(), failures.items.begin(), failures.items.end());
  if (!undone->empty()) {
    wxLogError("%s: the machine's configuration could not be put back", kTag);
    return false;
  }
  return true;
}

}  // namespace controller
