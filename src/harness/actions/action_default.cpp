/*
 * Succeeds without doing any work; the type passed in becomes the action's id, so one class serves
 * several types.
 */
#include "harness/actions/action_default.h"

#include <wx/log.h>

namespace harness {

ActionDefault::ActionDefault(wxEvtHandler* handler, int completion_id, int request_type)
    : ActionNormal(handler, completion_id) {
  action_id_ = request_type;
}

void ActionDefault::DoWork() {
  wxLogStatus("%s: Running action", "ActionDefault::DoWork");
  SetStatus(core::status::kOk);
}

}  // namespace harness
