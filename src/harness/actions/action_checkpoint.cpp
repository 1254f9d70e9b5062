/*
 * Answers a checkpoint request with success: the constructor sets the request type, and DoWork
 * only logs and sets the status.
 */
#include "harness/actions/action_checkpoint.h"

#include <wx/log.h>

#include "protocol/request_types.h"

namespace harness {

ActionCheckpoint::ActionCheckpoint(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kCheckpoint;
}

void ActionCheckpoint::DoWork() {
  wxLogStatus("%s: Running action", "ActionCheckpoint::DoWork");
  SetStatus(core::status::kOk);
}

}  // namespace harness
