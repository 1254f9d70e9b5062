/*
 * Drives one action at a time from request to response. A record read in OnServerEvent is sorted
 * by ProcessMessage, and a request becomes an action that Start makes current and runs. The
 * action's completion comes back as an event to OnActionDone, which answers, runs the follow-up
 * work and only then frees the Harness for the next request. Halts, battery checks and suspends
 * cut in by halting or failing the current action, which still stays current until its completion
 * arrives. The current action, its id, the busy flag and the ticket counter change together under
 * lock_.
 */
#include "harness/harness.h"

#include <wx/log.h>

#include "core/xml/xml2_schema.h"
#include "harness/action_factory.h"
#include "harness/actions/action_reboot.h"
#include "harness/power_broadcast.h"
#include "platform/machine_power.h"
#include "platform/text.h"
#include "platform/thread_checks.h"
#include "protocol/request_types.h"
#include "system/battery_info.h"

namespace harness {
namespace {

// Below this fraction of full charge a suspend powers the machine off.
constexpr double kFlatBatteryRatio = 0.07;

// Completion events of actions carry this id.
constexpr int kCompletionId = 0;

}  // namespace

// Completions arrive as menu events with kCompletionId, the id CreateAction hands to the factory,
// so the two must stay the same.
wxBEGIN_EVENT_TABLE(Harness, wxFrame)
  EVT_MENU(kCompletionId, Harness::OnActionDone)
  EVT_SOCKET(protocol::channel::kHarness, Harness::OnServerEvent)
  EVT_STATUS_REPORT(Harness::OnStatusEvent)
  EVT_COMMAND(wxID_ANY, EVT_POWER_BROADCAST, Harness::OnPowerBroadcast)
wxEND_EVENT_TABLE()

Harness::Harness(wxAppConsole*)
    : wxFrame(nullptr, wxID_ANY, "Harness", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame") {}

Harness::~Harness() {
  core::Xml2Schema::FreeSearchPath();
  // The action is halted before it is deleted, and deleted before the endpoint. Left to the
  // members' own order the endpoint would go first, since it is declared later.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (busy_ && current_action_) current_action_->Halt();
  current_action_.reset();
  endpoint_.reset();
}

void Harness::SetMessage(protocol::Message* endpoint) { endpoint_.reset(endpoint); }

// Only asks the action to stop. busy_ stays true until OnActionDone has handled the completion, so
// a request that comes in between is still turned down.
void Harness::Halt() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (busy_ && current_action_) current_action_->Halt();
}

bool Harness::IsBusy() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return busy_;
}

int Harness::GetCurrentActionId() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return current_action_id_;
}

Action* Harness::CreateAction(const protocol::MessageData& request) {
  return ActionFactory::Create(request, this, kCompletionId);
}

// False without an endpoint, so callers need no check of their own before SetMessage.
bool Harness::Send(const protocol::MessageData& record, bool post) {
  return endpoint_ != nullptr && endpoint_->Send(record, post);
}

void Harness::OnServerEvent(wxSocketEvent& event) {
  VANTREL_ASSERT_GUI_THREAD();
  switch (event.GetSocketEvent()) {
    case wxSOCKET_INPUT: {
      protocol::MessageData record;
      if (endpoint_ != nullptr && endpoint_->Receive(&record)) ProcessMessage(record);
      break;
    }
    case wxSOCKET_LOST:
      wxLogStatus("%s: Connection from controller lost", "Harness::OnServerEvent");
      // A lost connection does not halt the running action. OnActionDone connects the endpoint
      // again once that action has completed.
      if (endpoint_ != nullptr) endpoint_->Disconnect();
      break;
    default:
      break;
  }
}

void Harness::ProcessMessage(const protocol::MessageData& record) {
  if (record.IsRequest()) {
    ProcessRequestMessage(record);
  } else if (record.IsInterrupt()) {
    ProcessInterruptMessage(record);
  } else if (record.IsBattery()) {
    ProcessBatteryMessage(record);
  } else {
    wxLogError("%s: Called with invalid message type", "Harness::ProcessMessage");
  }
}

void Harness::ProcessRequestMessage(const protocol::MessageData& request) {
  // The handshake is answered before any action is made and without a look at busy_, so it
  // succeeds even while an action runs.
  if (request.GetType() == protocol::request::kSettings) {
    protocol::MessageData response(protocol::MessageData::RequestToResponse(protocol::request::kSettings));
    response.SetInt("status", core::status::kOk);
    Send(response, true);
    return;
  }
  Action* action = CreateAction(request);
  if (action == nullptr) {
    wxLogError("%s: ActionFactory failed to create action for id %d", "Harness::ProcessRequestMessage",
               request.GetType());
    return;
  }
  if (!Start(action)) wxLogError("%s: could not start action", "Harness::ProcessRequestMessage");
}

// Owns the action from the call on: it is either kept as current or deleted here. A request turned
// down because another runs is only logged and gets no response.
bool Harness::Start(Action* action) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (busy_) {
      wxLogError("%s: Cannot run request while another is already in progress", "Harness::Start");
      delete action;
      return false;
    }
    current_action_.reset(action);
    busy_ = true;
    current_action_id_ = action->GetId();
    // Tickets count up from 1 and are never reset, so two actions of the same type still differ.
    // If action 5 completes twice, its second event carries 5 while the current action holds 6,
    // and OnActionDone drops it.
    action->SetCompletionTicket(++last_ticket_);
  }
  // Run is called after the lock is released, so a caller on another thread, such as one asking
  // IsBusy, does not wait for it.
  action->Run();
  return true;
}

void Harness::OnActionDone(wxCommandEvent& event) {
  VANTREL_ASSERT_GUI_THREAD();
  // After a successful power-off for a flat battery, the completion of the halted action must not
  // produce a response.
  if (shutting_down_) return;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!busy_ || !current_action_) return;
  // Only the running action's own completion answers it: a late or second
  // completion of an earlier action must not answer this request.
  if (event.GetExtraLong() != current_action_->GetCompletionTicket()) {
    wxLogVerbose("%s: ignoring a completion of an earlier action", "Harness::OnActionDone");
    return;
  }
  // The response type is derived from the id stored by Start, so the id may be cleared only after
  // the response and the follow-up work.
  protocol::MessageData response(protocol::MessageData::RequestToResponse(current_action_id_));
  current_action_->WriteResponse(&response);
  if (!Send(response, true)) {
    wxLogError("%s: could not send the response to request %d", "Harness::OnActionDone", current_action_id_);
  }
  // The controller holds the response of a reboot, off or sleep request,
  // and then hears the channel go, before the machine goes down. A request
  // that failed keeps the channel: the run takes its error path.
  if (protocol::MessageData::IsPowerAction(current_action_id_) && current_action_->GetStatus() == core::status::kOk &&
      endpoint_ != nullptr) {
    endpoint_->Disconnect();
  }
  // Runs while the action is still current and lock_ is held. A sleep broadcasts its suspend from
  // in here, and the FailRunningAction this leads to comes after the response was written, so it
  // cannot change that response.
  current_action_->PostWork();
  // Reopens the channel closed above for a power action, for example after the machine has woken
  // from sleep, and also one lost while the action ran.
  if (endpoint_ != nullptr && !endpoint_->IsConnected()) endpoint_->Connect();
  busy_ = false;
  current_action_id_ = 0;
  current_action_.reset();
}

void Harness::ProcessInterruptMessage(const protocol::MessageData& interrupt) {
  switch (interrupt.GetType()) {
    case protocol::MessageData::kInterruptHalt:
      Halt();
      break;
    case protocol::MessageData::kInterruptHaltAndReboot:
      Halt();
      Reboot();
      break;
    default:
      wxLogError("%s: Called with invalid interrupt message type", "Harness::ProcessInterruptMessage");
      break;
  }
}

// Uses the action only for its PostWork: it is never started, has no handler and sends no
// response, so busy_ and the current action are left as they are.
void Harness::Reboot() {
  wxLogMessage("%s: Rebooting system...", "Harness::Reboot");
  // Without request flags the action reboots unconditionally.
  ActionReboot reboot(nullptr, 0);
  reboot.PostWork();
}

void Harness::ProcessBatteryMessage(const protocol::MessageData& request) {
  wxLogVerbose("%s: Received battery status request", "Harness::ProcessBatteryMessage");
  bool battery_run = false;
  request.GetBool("batteryrun", &battery_run);
  SendBatteryStatus(battery_run);
}

void Harness::SendBatteryStatus(bool battery_run) {
  protocol::MessageData answer(protocol::MessageData::kBattery);
  sys::BatteryInfo battery;
  battery.SetOnACPower(false);
  battery.Refresh();
  const double charge_ratio = battery.GetChargeRatio(0);
  const bool batteries_on_ac = battery.IsOnACPower();
  const bool has_battery = battery.HasBattery();
  // One source is enough: the machine counts as plugged in if either the system's AC line or the
  // battery data says so.
  const bool plugged =
      sys::GetSystemPowerStatus().ac_line == sys::SystemPowerStatus::AcLine::kOnline || batteries_on_ac;

  answer.SetDouble("percent", charge_ratio);  // a fraction from 0 to 1
  answer.SetBool("plugged", plugged);
  answer.SetBool("battery", has_battery);
  answer.SetInt("status", core::status::kOk);
  if (!battery.IsValid()) {
    answer.SetInt("status", core::status::kBatteryUnreadable);
    FailRunningAction(core::status::kBatteryUnreadable);
  }
  // Mains power is an error only when the request says this is a battery run; otherwise it is just
  // reported. This check comes after the one for unreadable batteries, so when both apply it sets
  // the status last.
  if (battery_run && plugged) {
    answer.SetInt("status", core::status::kAcDuringBatteryRun);
    FailRunningAction(core::status::kAcDuringBatteryRun);
  }
  // The battery record goes out even when a check failed. The failed action answers separately,
  // through its own completion.
  Send(answer, true);
}

// Fail comes before Halt so that the status is in place when the halted action completes. Without
// a running action this does nothing, so battery requests and suspends may come at any time.
void Harness::FailRunningAction(int status) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!busy_ || !current_action_) return;
  current_action_->Fail(status);
  current_action_->Halt();
}

void Harness::OnStatusEvent(protocol::StatusEvent& event) {
  VANTREL_ASSERT_GUI_THREAD();
  // Every value is sent, whether set or not; the matching "Valid" flag tells the receiver which
  // ones to use.
  protocol::MessageData record(protocol::MessageData::kStatus);
  record.SetBool("statusmessageValid", event.IsStatusMessageValid());
  record.SetBool("progressValid", event.IsProgressValid());
  record.SetBool("scenarioValid", event.IsScenarioValid());
  record.SetBool("projectValid", event.IsProjectValid());
  record.SetBool("batterypercentValid", event.IsBatteryPercentValid());
  record.SetBool("ispluggedValid", event.IsPluggedValid());
  record.SetString("statusmessage", event.GetStatusMessage());
  record.SetString("scenario", event.GetScenario());
  record.SetString("project", event.GetProject());
  record.SetInt("progress", event.GetProgress());
  record.SetDouble("batterypercent", event.GetBatteryPercent());
  record.SetBool("isplugged", event.IsPlugged());
  // At once: the controller has handled it before the action's report
  // call returns.
  Send(record, false);
}

void Harness::OnPowerBroadcast(wxCommandEvent& event) {
  VANTREL_ASSERT_GUI_THREAD();
  event.Skip();  // every window hears every broadcast
  const int power_event = event.GetInt();
  if (power_event != kPowerEventSuspend && power_event != kPowerEventStandby) return;
  // The run log has always known these lines by the window procedure that
  // hears the broadcast.
  static const char* const kTag = "Harness::MSWWindowProc";

  sys::BatteryInfo battery;
  battery.Enumerate();
  battery.Refresh();
  const double charge_ratio = battery.GetChargeRatio(0);
  const bool has_battery = battery.HasBattery();
  wxLogVerbose("%s: system is suspending operation", kTag);
  if (has_battery) {
    wxLogVerbose("%s: current battery level is %.2f", kTag, charge_ratio);
    // Strictly below: a ratio of 0.05 powers the machine off, while exactly 0.07 only fails the
    // running action. A machine without a battery never gets here, whatever ratio was read.
    if (charge_ratio < kFlatBatteryRatio) {
      wxLogVerbose("%s: shutting down the system", kTag);
      // Ends the process when it works, as the power loss would.
      platform::Status off = platform::RequestPowerOff("flat battery");
      if (off.ok()) {
        Halt();
        shutting_down_ = true;
        return;
      }
      wxLogVerbose("%s: unable to shutdown the system", kTag);
    }
  }
  // Reached by every suspend or standby that did not end in a power-off, including one where the
  // power-off was refused.
  FailRunningAction(core::status::kSleptDuringBatteryRun);
}

}  // namespace harness
