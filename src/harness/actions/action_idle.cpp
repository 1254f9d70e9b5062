/*
 * Carries two idle times from the request to the response; in between, DoWork blocks input,
 * reports success and sends a status text, without waiting.
 */
#include "harness/actions/action_idle.h"

#include <wx/log.h>

#include "protocol/request_types.h"

namespace harness {

ActionIdle::ActionIdle(wxEvtHandler* handler, int completion_id) : ActionThread(handler, completion_id) {
  action_id_ = protocol::request::kIdle;
}

// Both times start at 0 and are only echoed: DoWork does not use them.
void ActionIdle::ReadRequest(const protocol::MessageData& request) {
  request.GetLong("waittime", &wait_time_);
  request.GetLong("measuretime", &measure_time_);
}

void ActionIdle::DoWork() {
  wxLogStatus("%s: Running action", "ActionIdle::DoWork");
  SetInputBlocked(true);
  SetStatus(core::status::kOk);
  SendStatusMessage("Idle");
}

void ActionIdle::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetLong("waittime", wait_time_);
  response->SetLong("measuretime", measure_time_);
}

}  // namespace harness
