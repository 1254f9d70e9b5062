/*
 * Holds a battery run back until the machine is off mains power. Enter asks the harness for the
 * power state, and ProcessBatteryMessage picks the next step from the answer. On mains power it
 * sends a second request, answered once the plug is out, and opens the unplug dialog. That later
 * answer only asks the dialog to close; DialogExit then moves the run on. The dialog pointer is
 * the state's memory: while it is set, the run is waiting for the unplug.
 */
#include "controller/battery_state.h"

#include <wx/log.h>

#include "controller/controller_ids.h"
#include "controller/state_support.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "protocol/request_types.h"

namespace controller {

using protocol::MessageData;

BatteryState::BatteryState(IController* controller) : IState(controller, "Battery state", kBatteryStateId) {}

BatteryState::~BatteryState() = default;

int BatteryState::Enter() {
  wxLogStatus("%s: Entering state", "BatteryState::Enter");
  // Returning a target from Enter makes the controller go straight on, so other projects pass
  // through without a request.
  if (!core::Project::IsBatteryTest(CurrentProjectId())) return kToRunning;
  return SendBatteryStatusMessage(false);
}

// With `wait_for_unplug` false the harness reports the present state; with true its answer is the
// sign that the plug is out. kStay after a successful send leaves the next step to that answer.
int BatteryState::SendBatteryStatusMessage(bool wait_for_unplug) {
  static const char* const kTag = "BatteryState::SendBatteryStatusMessage";
  MessageData request(protocol::request::kGetPowerState);
  request.SetBool("waitforunplug", wait_for_unplug);
  wxLogVerbose("%s: Sending Message to get power state", kTag);
  if (SendRequest(controller_, request)) return kStay;
  wxLogError("%s: failed to send a request for battery status", kTag);
  return kToError;
}

// The controller stores the response just before it calls this, so the last message is set. Only
// power state answers are expected here.
int BatteryState::ProcessMessage() {
  const MessageData& response = *controller_->GetLastMessage();
  if (!response.IsResponseTo(protocol::request::kGetPowerState)) return kToError;
  wxLogVerbose("%s: battery status response from harness", "BatteryState::ProcessMessage");
  return ProcessBatteryMessage(response);
}

int BatteryState::ProcessBatteryMessage(const MessageData& response) {
  static const char* const kTag = "BatteryState::ProcessBatteryMessage";
  const bool battery_run = core::Settings::GetBool("battery_run", CurrentProjectId());
  // Without the flags, the harness's no-battery answer is assumed.
  bool battery = false;
  bool plugged = true;
  response.GetBool("battery", &battery);
  response.GetBool("plugged", &plugged);
  // A missing battery matters only when the project's "battery_run" setting is on; otherwise the
  // run goes on as it is.
  if (!battery) {
    if (!battery_run) return kToRunning;
    wxLogError("Cannot run battery tests without a battery");
    RecordError(core::status::kNoBattery);
    unplug_dialog_.reset();
    return kToError;
  }
  if (!battery_run) return kToRunning;
  if (plugged) {
    wxLogVerbose("%s: has a battery and plugged in", kTag);
    // Up to iteration 1 the user may still pull the plug, so the dialog is offered. With
    // current_iteration at 2, an iteration has already been run, and mains power now ends the run
    // with an error.
    if (core::RunState::Load().current_iteration > 1) {
      wxLogVerbose("%s: AC power has been detected when transitioning from one iteration to the next", kTag);
      RecordError(core::status::kAcInLaterIteration);
      return kToError;
    }
    SendBatteryStatusMessage(true);
    // A further "plugged in" answer keeps the dialog that is already open.
    if (!unplug_dialog_) ShowUnplugDialog();
    return kStay;
  }
  wxLogVerbose("%s: has a battery and not plugged in", kTag);
  // The state stays until the dialog's exit event reaches DialogExit. Moving on from here would
  // call Exit, which destroys the dialog before its result is read.
  if (unplug_dialog_ && unplug_dialog_->IsShown()) {
    wxLogVerbose("%s: raise an event to close the unplug dialog", kTag);
    unplug_dialog_->RequestClose(kResultContinue);
    return kStay;
  }
  wxLogVerbose(
      "%s: unplug dialog has been closed either because the AC power was not plugged in during the first iteration "
      "or we've completed the first iteration",
      kTag);
  return kToRunning;
}

// The batch file is optional and its exit code is only logged: the dialog opens whatever the
// script did.
void BatteryState::ShowUnplugDialog() {
  static const char* const kTag = "BatteryState::ProcessBatteryMessage";
  const std::string batch = platform::ExpandPath("%BENCHMARK_DIR%/Automation/Unplug.bat");
  if (platform::IsRegularFile(batch)) {
    const int exit_code = controller_->Environment().RunBatchFile(batch);
    wxLogVerbose("%s: unplugn.bat exited with %d exit code", kTag, exit_code);
  }
  unplug_dialog_ = controller_->Environment().CreateWaitDialog(
      controller_, BenchmarkTitle(), Translated("Please unplug the power supply to start the test"));
  if (!unplug_dialog_->IsShown()) unplug_dialog_->Show();
}

// An exit event that comes after the dialog was dropped changes nothing. Any result but
// kResultContinue counts as the user's cancel.
int BatteryState::DialogExit() {
  if (!unplug_dialog_) return kStay;
  int result = kToRunning;
  if (unplug_dialog_->GetResult() != kResultContinue) {
    wxLogVerbose("%s: user cancelled from the unplug dialog", "BatteryState::DialogExit");
    result = kToCancel;
  }
  unplug_dialog_->Close();
  unplug_dialog_.reset();
  return result;
}

// Controller::Abort calls Leave before it decides where the run goes, while Exit belongs to a
// transition. Both may run in a row, and resetting an empty pointer does nothing.
void BatteryState::Leave() { unplug_dialog_.reset(); }

void BatteryState::Exit() { unplug_dialog_.reset(); }

}  // namespace controller
