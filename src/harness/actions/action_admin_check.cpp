/*
 * Asks the system whether the program runs with administrator rights and adds the answer to the
 * response.
 */
#include "harness/actions/action_admin_check.h"

#include <wx/log.h>

#include "protocol/request_types.h"
#include "system/security_state.h"

namespace harness {

ActionAdminCheck::ActionAdminCheck(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kAdminCheck;
}

void ActionAdminCheck::DoWork() {
  wxLogStatus("%s: Running action", "ActionAdminCheck::DoWork");
  admin_ = sys::IsRunAsAdministrator();
  SetStatus(core::status::kOk);
}

// admin_ keeps its initial false until DoWork has run, so the answer means something only after
// that.
void ActionAdminCheck::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetBool("admin", admin_);
}

}  // namespace harness
