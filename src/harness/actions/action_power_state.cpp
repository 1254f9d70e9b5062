/*
 * Answers two battery requests from sys::BatteryInfo. For the power state, Run takes one reading
 * through DoWork and either completes at once or polls with a one-shot timer that OnTimerDone
 * re-arms while the machine is on mains. Run, OnTimerDone and Halt share the flag done_, so the
 * action is reported done once, whichever of them ends the wait. The battery condition is read in
 * one go and kept for WriteResponse.
 */
#include "harness/actions/action_power_state.h"

#include <wx/log.h>

#include "platform/clock.h"
#include "platform/thread_checks.h"
#include "protocol/request_types.h"

namespace harness {

ActionGetPowerState::ActionGetPowerState(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kGetPowerState;
  Bind(wxEVT_TIMER, &ActionGetPowerState::OnTimerDone, this, kPollTimerId);
}

ActionGetPowerState::~ActionGetPowerState() { StopPoll(); }

void ActionGetPowerState::ReadRequest(const protocol::MessageData& request) {
  bool wait = false;
  // Waiting needs both a readable flag and a true value; when GetBool returns false, the action
  // answers at once.
  wait_for_unplug_ = request.GetBool("waitforunplug", &wait) && wait;
}

void ActionGetPowerState::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetDouble("percent", percent_);
  response->SetBool("plugged", on_ac_);
  response->SetBool("battery", has_battery_);
}

void ActionGetPowerState::DoWork() {
  wxLogStatus("%s: Running action", "ActionGetPowerState::DoWork");
  sys::BatteryInfo battery;
  battery.Enumerate();
  battery.Refresh();
  has_battery_ = battery.HasBattery();
  on_ac_ = battery.IsOnACPower();
  percent_ = battery.GetChargeRatio(0);
  SetStatus(0);
}

void ActionGetPowerState::Run() {
  DoWork();
  if (!wait_for_unplug_) {
    done_ = true;
    NotifyDone();
    return;
  }
  SendStatusMessage("Waiting for unplug.");
  StartPoll();
}

void ActionGetPowerState::StartPoll() {
  StopPoll();
  poll_timer_ = std::make_unique<wxTimer>(this, kPollTimerId);
  poll_timer_->StartOnce(platform::ScaledMilliseconds(1000));
}

void ActionGetPowerState::StopPoll() {
  if (poll_timer_) {
    poll_timer_->Stop();
    poll_timer_.reset();
  }
}

void ActionGetPowerState::OnTimerDone(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  if (done_) return;
  // Reports the reading of the previous tick, before DoWork renews it. With unplugging 2.5 s into
  // unscaled one-second ticks, tick 3 still sends mains and then reads battery power; tick 4 sends
  // that and completes.
  SendBatteryEvent(percent_, on_ac_);
  if (on_ac_) {
    DoWork();
    StartPoll();
    return;
  }
  wxLogStatus("%s: Unplug occurred.", "ActionGetPowerState::OnTimerDone");
  StopPoll();
  done_ = true;
  NotifyDone();
  SendStatusMessage("");
}

void ActionGetPowerState::Halt() {
  ActionNormal::Halt();
  // An action that already completed must not notify again.
  if (done_) return;
  StopPoll();
  done_ = true;
  NotifyDone();
}

ActionGetBatteryCondition::ActionGetBatteryCondition(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kGetBatteryCondition;
}

void ActionGetBatteryCondition::DoWork() {
  wxLogStatus("%s: Running action", "ActionGetBatteryCondition::DoWork");
  battery_ = std::make_unique<sys::BatteryInfo>();
  battery_->Enumerate();
  battery_->Refresh();
  SetStatus(0);
  NotifyDone();
}

void ActionGetBatteryCondition::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  // Without a DoWork there is no reading, so only the base fields go out.
  if (!battery_) return;
  response->SetBool("plugged", battery_->IsOnACPower());
  response->SetBool("battery", battery_->HasBattery());
  response->SetDouble("overallpercent", battery_->GetChargeRatio(0));
  response->SetInt("batterycount", battery_->GetBatteryCount());
  // Index 0 gives the overall ratio, so single batteries count from 1: two of them yield percent1,
  // wear1, percent2 and wear2.
  for (int n = 1; n <= battery_->GetBatteryCount(); ++n) {
    response->SetDouble(wxString::Format("%s%d", "percent", n), battery_->GetChargeRatio(n));
    response->SetDouble(wxString::Format("%s%d", "wear", n), battery_->GetWear(n));
  }
}

}  // namespace harness
