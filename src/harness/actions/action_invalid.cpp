/*
 * Fails every request it is given with one fixed status and text, under the request type passed
 * in.
 */
#include "harness/actions/action_invalid.h"

#include <wx/log.h>

namespace harness {

ActionInvalid::ActionInvalid(wxEvtHandler* handler, int completion_id, int request_type)
    : ActionNormal(handler, completion_id) {
  action_id_ = request_type;
}

void ActionInvalid::DoWork() {
  wxLogStatus("%s: Running action", "ActionInvalid::DoWork");
  Fail(kStatus, kMessage);
}

}  // namespace harness
