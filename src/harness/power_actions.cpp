/*
 * Carries out the machine-wide requests in two stages. DoWork reports and sets the status that
 * goes into the response; for reboot, off and sleep, PostWork then makes the power call, too late
 * for its outcome to reach that response. Idle has no second stage.
 */
#include "harness/power_actions.h"

#include <wx/log.h>

#include "harness/power_broadcast.h"
#include "platform/machine_power.h"
#include "platform/text.h"

namespace harness {

ActionReboot::ActionReboot(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = 4097;
}

void ActionReboot::ReadRequest(const MessageData& request) {
  request.GetBool("noreboot", &no_reboot_);
  request.GetBool("debug", &debug_);
}

void ActionReboot::DoWork() {
  wxLogStatus("%s: Running action", "ActionReboot::DoWork");
  SendStatusMessage("Rebooting");
  // Set before any reboot is tried. The Harness closes the channel ahead of PostWork only when the
  // status is its success value.
  SetStatus(0);
}

void ActionReboot::PostWork() {
  // Both flags are needed: "noreboot" without "debug" still reboots. Both start false, so an
  // action that read no request reboots.
  if (no_reboot_ && debug_) {
    wxLogStatus("%s: No reboot option set, ignoring reboot", "ActionReboot::PostWork");
    return;
  }
  platform::Status rebooted = platform::RequestReboot("harness");
  // Only a failure comes back here.
  wxLogError("%s: Unable to reboot (%s)", "ActionReboot::PostWork", platform::FromUtf8(rebooted.message()));
}

ActionOff::ActionOff(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = 4098;
}

void ActionOff::DoWork() {
  wxLogStatus("%s: Running action", "ActionOff::DoWork");
  SendStatusMessage("Shutting down");
  SetStatus(0);
}

void ActionOff::PostWork() {
  // A successful call does not return, so the result is logged as a failure without a check.
  platform::Status off = platform::RequestPowerOff("harness");
  wxLogError("%s: Unable to shut down (%s)", "ActionOff::PostWork", platform::FromUtf8(off.message()));
}

ActionSleep::ActionSleep(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = 4099;
}

void ActionSleep::ReadRequest(const MessageData& request) { request.GetInt("time", &wake_after_seconds_); }

void ActionSleep::DoWork() {
  wxLogStatus("%s: Running action", "ActionSleep::DoWork");
  SetStatus(0);
}

void ActionSleep::PostWork() {
  if (!Sleep()) wxLogError("%s: Unable to sleep", "ActionSleep::PostWork");
}

bool ActionSleep::Sleep() {
  static const char* const kTag = "ActionSleep::Sleep";
  // Checked before the broadcast, because the Harness's window takes a suspend event as a reason
  // to fail the running action, and no such event should go out for a sleep that cannot happen.
  if (!platform::IsSleepSupported()) {
    wxLogError("%s: Sleep (S3) is not supported on this machine", kTag);
    return false;
  }
  // A wake time in the past wakes the machine at once.
  const int wake_after = wake_after_seconds_ > 0 ? wake_after_seconds_ : 0;
  // Every window hears of the suspend before the machine goes down, and of
  // the resume once it is up again.
  BroadcastPowerEvent(kPowerEventSuspend);
  // Blocks until the machine has woken, so the resume event below follows the whole sleep.
  platform::Status slept = platform::Sleep(wake_after);
  if (!slept.ok()) {
    wxLogError("%s: Failed to put the machine to sleep (%s)", kTag, platform::FromUtf8(slept.message()));
    return false;
  }
  BroadcastPowerEvent(kPowerEventResumeSuspend);
  return true;
}

ActionIdle::ActionIdle(wxEvtHandler* handler, int completion_id) : ActionThread(handler, completion_id) {
  action_id_ = 4100;
}

void ActionIdle::ReadRequest(const MessageData& request) {
  request.GetLong("waittime", &wait_time_);
  request.GetLong("measuretime", &measure_time_);
}

// Does not wait: the times read from the request are only kept for the response.
void ActionIdle::DoWork() {
  wxLogStatus("%s: Running action", "ActionIdle::DoWork");
  SetInputBlocked(true);
  SetStatus(0);
  SendStatusMessage("Idle");
}

void ActionIdle::WriteResponse(MessageData* response) {
  // The base class writes its part first, then the two times are added as they were read, or as 0
  // when the request lacked them.
  Action::WriteResponse(response);
  response->SetLong("waittime", wait_time_);
  response->SetLong("measuretime", measure_time_);
}

}  // namespace harness
