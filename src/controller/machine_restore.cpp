#include "controller/machine_restore.h"

#include <wx/log.h>

#include "core/tables/settings.h"
#include "harness/actions/protected_files.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/tables.h"

namespace controller {

bool PutMachineBack(int project_id) {
  static const char* const kTag = "controller::PutMachineBack";
  harness::RestoreProtectedFiles();
  // Nothing saved: the plan restored it, or nothing was ever applied.
  if (project_id <= 0 || !sysconfig::HoldsSavedConfiguration()) return true;
  // A run started with "disablerestoresc" keeps its configuration.
  if (!core::Settings::GetBool("restore_sysconfig", project_id)) return true;
  wxLogMessage("%s: putting the machine's configuration back", kTag);
  sysconfig::SystemConfigApp configuration;
  if (configuration.Restore(project_id)) {
    wxLogError("%s: the machine's configuration could not be put back", kTag);
    return false;
  }
  return true;
}

}  // namespace controller
