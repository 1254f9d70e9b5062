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
    RestoreProtectedFile(path);
    core::Scenario::SetEncryptFileStatus(id, 0);
    id = core::Scenario::GetNextEncryptIdByStatus(id, 1);
  }
  SetStatus(core::status::kOk);
}

}  // namespace harness
