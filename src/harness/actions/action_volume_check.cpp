#include "harness/actions/action_volume_check.h"

#include <wx/log.h>

#include "platform/text.h"
#include "system/wmi/wmi.h"

namespace harness {

ActionVolumeCheck::ActionVolumeCheck(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = kActionId;
}

void ActionVolumeCheck::ReadRequest(const protocol::MessageData& request) { request.GetString("label", &label_); }

void ActionVolumeCheck::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetInt("volumestatus", volume_status_);
}

void ActionVolumeCheck::DoWork() {
  wxLogStatus("%s: Running action", "ActionVolumeCheck::DoWork");
  SendStatusMessage("Verifcation");
  sys::WMI wmi(platform::kCimv2Namespace);
  // The label is the controller's text: it goes into the query as a quoted
  // literal and can only ever be compared with.
  wmi.ExecQuery("SELECT * FROM Win32_Volume WHERE Label=" + sys::WmiQuoteLiteral(platform::ToUtf8(label_)));
  volume_status_ = wmi.GetValue("Label").empty() ? core::status::kVolumeNotFound : core::status::kOk;
  SetStatus(core::status::kOk);
}

}  // namespace harness
