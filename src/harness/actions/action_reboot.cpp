#include "harness/actions/action_reboot.h"

#include <wx/log.h>

#include "platform/machine_power.h"
#include "protocol/request_types.h"

namespace harness {

ActionReboot::ActionReboot(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kReboot;
}

void ActionReboot::ReadRequest(const protocol::MessageData& request) {
  request.GetBool("noreboot", &no_reboot_);
  request.GetBool("debug", &debug_);
}

void ActionReboot::DoWork() {
  wxLogStatus("%s: Running action", "ActionReboot::DoWork");
  SendStatusMessage("Rebooting");
  SetStatus(core::status::kOk);
}

void ActionReboot::PostWork() {
  static const char* const kTag = "ActionReboot::PostWork";
  if (no_reboot_ && debug_) {
    wxLogStatus("%s: No reboot option set, ignoring reboot", kTag);
    return;
  }
  // Only a failure comes back here.
  LogPowerFailure(kTag, "Unable to reboot", platform::RequestReboot("harness"));
}

}  // namespace harness
