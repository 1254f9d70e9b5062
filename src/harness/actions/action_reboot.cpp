#include "harness/actions/action_reboot.h"

#include <wx/log.h>

#include "platform/machine_power.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace harness {

namespace {
constexpr char kPostWorkTag[] = "ActionReboot::PostWork";
}  // namespace

ActionReboot::ActionReboot(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kReboot;
}

void ActionReboot::ReadRequest(const protocol::MessageData& request) {
  request.GetBool("noreboot", &no_reboot_);
  request.GetBool("debug", &debug_);
}

bool ActionReboot::KeepsMachineUp() const { return no_reboot_ && debug_; }

void ActionReboot::DoWork() {
  wxLogStatus("%s: Running action", "ActionReboot::DoWork");
  SendStatusMessage("Rebooting");
  if (!KeepsMachineUp()) {
    // The reboot is asked for before the answer goes: a machine that cannot
    // take the request (its folder full) fails the request, and the run
    // takes its error path instead of going on as if it had rebooted.
    const platform::Status journaled = platform::JournalReboot("harness");
    if (!journaled.ok()) {
      LogPowerFailure(kPostWorkTag, "Unable to reboot", journaled);
      Fail(core::status::kUnknownHarnessError, "Unable to reboot: " + platform::FromUtf8(journaled.message()));
      refused_ = true;
      return;
    }
    journaled_ = true;
  }
  SetStatus(core::status::kOk);
}

void ActionReboot::PostWork() {
  if (KeepsMachineUp()) {
    wxLogStatus("%s: No reboot option set, ignoring reboot", kPostWorkTag);
    return;
  }
  if (journaled_) platform::LosePower();
  if (refused_) return;  // the request's answer said so
  // Asked without a request (the halt-and-reboot interrupt): only a failure
  // comes back here.
  LogPowerFailure(kPostWorkTag, "Unable to reboot", platform::RequestReboot("harness"));
}

}  // namespace harness
