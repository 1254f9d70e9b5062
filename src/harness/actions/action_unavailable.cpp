/*
 * Answers a request type that has no working action by failing with a message that names the
 * planned class.
 */
#include "harness/actions/action_unavailable.h"

#include <wx/log.h>

namespace harness {

// Only the pointer is kept, so the text must outlive the action, as a string literal does.
ActionUnavailable::ActionUnavailable(wxEvtHandler* handler, int completion_id, int request_type,
                                     const char* planned_class)
    : ActionNormal(handler, completion_id), planned_class_(planned_class) {
  action_id_ = request_type;
}

void ActionUnavailable::DoWork() {
  wxLogStatus("%s: Running action", "ActionUnavailable::DoWork");
  Fail(kStatus, wxString::Format("%s is not available in this build", planned_class_));
  wxLogError("%s: %s is not available in this build", "ActionUnavailable::DoWork", planned_class_);
}

}  // namespace harness
