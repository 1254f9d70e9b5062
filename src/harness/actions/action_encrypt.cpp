#include "harness/actions/action_encrypt.h"

#include <wx/log.h>

#include "core/tables/scenario.h"
#include "core/texts/message_codes.h"
#include "harness/actions/protected_files.h"
#include "platform/expand_path.h"

namespace harness {

ActionEncrypt::ActionEncrypt(wxEvtHandler* handler, int completion_id)
    : WorkloadFileAction(handler, completion_id, kActionId) {}

void ActionEncrypt::DoWork() {
  BeginWork("ActionEncrypt::DoWork");
  int id = core::Scenario::GetFirstEncryptIdByStatus(1);
  if (id < 0) {
    Fail(core::status::kEncryptListUnreadable);
    return;
  }
  while (id > 0) {
    const std::string path = platform::ExpandPath(core::Scenario::GetEncryptPath(id));
    KillRunningProgram(path);
    // A file not put back keeps its mark: the run's end or the next start
    // puts it back, and no decrypt takes its plaintext for the protected form.
    if (RestoreProtectedFile(path)) core::Scenario::SetEncryptFileStatus(id, 0);
    id = core::Scenario::GetNextEncryptIdByStatus(id, 1);
  }
  SetStatus(core::status::kOk);
}

}  // namespace harness
