#include "harness/actions/action_reboot.h"

#include <wx/app.h>
#include <wx/log.h>

#include "platform/machine_power.h"
#include "platform/stop_requests.h"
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

bool ActionReboot::StopRequested() const {
  // The toolkit hands a caught signal on from its event loop only, which
  // the end of the process would never reach: it is asked here.
  if (wxTheApp != nullptr) wxTheApp->CheckSignal();
  return platform::StopRequested();
}

void ActionReboot::YieldToStop(const char* tag) {
  // Answered as a halted request: the channel stays and the run ends as the
  // user's stop, with the machine up.
  wxLogWarning("%s: the user asked to stop; no reboot", tag);
  stopped_ = true;
  SetStatus(kStatusCancelled);
}

void ActionReboot::DoWork() {
  wxLogStatus("%s: Running action", "ActionReboot::DoWork");
  SendStatusMessage("Rebooting");
  if (KeepsMachineUp()) {
    SetStatus(core::status::kOk);
    return;
  }
  if (StopRequested()) {
    YieldToStop("ActionReboot::DoWork");
    return;
  }
  // The reboot is asked for before the answer goes: a machine that cannot
  // take the request (its folder full) fails the request, and the run takes
  // its error path instead of going on as if it had rebooted.
  const platform::Status journaled = platform::JournalReboot("harness");
  if (!journaled.ok()) {
    LogPowerFailure(kPostWorkTag, "Unable to reboot", journaled);
    Fail(core::status::kUnknownHarnessError, "Unable to reboot: " + platform::FromUtf8(journaled.message()));
    refused_ = true;
    return;
  }
  journaled_ = true;
  SetStatus(core::status::kOk);
}

void ActionReboot::WriteResponse(protocol::MessageData* response) {
  // The last point at which the answer can still say that the stop won.
  if (journaled_ && !stopped_ && StopRequested()) YieldToStop("ActionReboot::WriteResponse");
  ActionNormal::WriteResponse(response);
}

void ActionReboot::PostWork() {
  if (KeepsMachineUp()) {
    wxLogStatus("%s: No reboot option set, ignoring reboot", kPostWorkTag);
    return;
  }
  if (stopped_) return;
  if (journaled_) {
    if (!StopRequested()) platform::LosePower();
    // Too late for the answer: the process stays up and the run takes the
    // stop rather than going on after a boot.
    wxLogWarning("%s: the user asked to stop; no reboot", kPostWorkTag);
    return;
  }
  if (refused_) return;  // the request's answer said so
  // Asked without a request (the halt-and-reboot interrupt): only a failure
  // comes back here.
  LogPowerFailure(kPostWorkTag, "Unable to reboot", platform::RequestReboot("harness"));
}

}  // namespace harness
