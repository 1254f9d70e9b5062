#include "harness/actions/action_sleep.h"

#include <wx/log.h>

#include "harness/power_broadcast.h"
#include "platform/machine_power.h"
#include "protocol/request_types.h"

namespace harness {

ActionSleep::ActionSleep(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kSleep;
}

void ActionSleep::ReadRequest(const protocol::MessageData& request) { request.GetInt("time", &wake_after_seconds_); }

void ActionSleep::DoWork() {
  wxLogStatus("%s: Running action", "ActionSleep::DoWork");
  SetStatus(core::status::kOk);
}

void ActionSleep::PostWork() {
  if (!Sleep()) wxLogError("%s: Unable to sleep", "ActionSleep::PostWork");
}

bool ActionSleep::Sleep() {
  static const char* const kTag = "ActionSleep::Sleep";
  if (!platform::IsSleepSupported()) {
    wxLogError("%s: Sleep (S3) is not supported on this machine", kTag);
    return false;
  }
  // A wake time in the past wakes the machine at once.
  const int wake_after = wake_after_seconds_ > 0 ? wake_after_seconds_ : 0;
  // Every window hears of the suspend before the machine goes down, and of
  // the resume once it is up again.
  BroadcastPowerEvent(kPowerEventSuspend);
  platform::Status slept = platform::Sleep(wake_after);
  if (!slept.ok()) {
    LogPowerFailure(kTag, "Failed to put the machine to sleep", slept);
    return false;
  }
  BroadcastPowerEvent(kPowerEventResumeSuspend);
  return true;
}

}  // namespace harness
