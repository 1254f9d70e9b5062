/*
 * Splits a shutdown in two: DoWork announces it and sets the status, and PostWork asks the
 * platform to cut the power.
 */
#include "harness/actions/action_off.h"

#include <wx/log.h>

#include "platform/machine_power.h"
#include "protocol/request_types.h"

namespace harness {

ActionOff::ActionOff(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kOff;
}

void ActionOff::DoWork() {
  wxLogStatus("%s: Running action", "ActionOff::DoWork");
  SendStatusMessage("Shutting down");
  // Set before the power-off is requested, so this status cannot reflect its failure.
  SetStatus(core::status::kOk);
}

void ActionOff::PostWork() {
  // Only a failure comes back here.
  LogPowerFailure("ActionOff::PostWork", "Unable to shut down", platform::RequestPowerOff("harness"));
}

}  // namespace harness
