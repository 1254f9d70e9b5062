/*
 * Carries out the first exchange with the harness once the channel is up. Enter sends the settings
 * request, and ProcessMessage takes the answers in turn. The settings answer leads to the running
 * state or, for a battery test, to a power state request whose answer leads to the configuration
 * check. The state stores nothing between the two: IsResponseTo alone tells which step an answer
 * belongs to.
 */
#include "controller/connected_state.h"

#include <wx/log.h>

#include "controller/controller_ids.h"
#include "controller/state_support.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/texts/message_codes.h"
#include "protocol/request_types.h"
#include "protocol/status_event.h"

namespace controller {

using protocol::MessageData;

ConnectedState::ConnectedState(IController* controller) : IState(controller, "Connected state", kConnectedStateId) {}

int ConnectedState::Enter() {
  static const char* const kTag = "ConnectedState::Enter";
  wxLogStatus("%s: Entering state", kTag);
  if (SendRequest(controller_, MessageData(protocol::request::kSettings))) return kStay;
  wxLogError("%s: Failed to send a settings to the harness", kTag);
  RecordError(core::status::kSendFailed);
  return kToError;
}

int ConnectedState::ProcessMessage() {
  static const char* const kTag = "ConnectedState::ProcessMessage";
  const MessageData& response = *controller_->GetLastMessage();
  int status = 0;
  response.GetInt("status", &status);
  // The status is tested before the kind of answer, so a failure reported for either request ends
  // here. An answer without a "status" field keeps the 0 set above and counts as a success.
  if (status != 0) {
    wxString text;
    response.GetString("errormessage", &text);
    wxLogError("%s: %s", kTag, text);
    wxLogError("%s: Run failed with status %d", kTag, status);
    RecordError(core::status::kInvalidResponse);
    return kToError;
  }
  if (response.IsResponseTo(protocol::request::kSettings)) {
    // Back after a reboot that left the program running (no-reboot): the
    // run is in progress again, so a later lost channel is a failure.
    if (core::RunState::Load().status == core::kStatusResume) core::RunState::SaveStatus(core::kStatusUnknown);
    if (!core::Project::IsBatteryTest(CurrentProjectId())) return kToRunning;
    MessageData request(protocol::request::kGetPowerState);
    // Only the present reading is wanted here; waiting for the plug to be pulled is left to
    // BatteryState.
    request.SetBool("waitforunplug", false);
    if (SendRequest(controller_, request)) return kStay;
    wxLogError("%s: Failed to send a get power state to harness", kTag);
    RecordError(core::status::kSendFailed);
    return kToError;
  }
  if (response.IsResponseTo(protocol::request::kGetPowerState)) {
    protocol::StatusEvent event(0);
    double percent = 0.0;
    bool plugged = false;
    bool battery = false;
    response.GetDouble("percent", &percent);
    response.GetBool("plugged", &plugged);
    response.GetBool("battery", &battery);
    // Without a battery the charge and plug fields mean nothing, so whatever was sent is replaced
    // by "plugged in, 0" before the owner sees it.
    if (!battery) {
      plugged = true;
      percent = 0.0;
    }
    event.SetBattery(percent, plugged);
    if (controller_->GetOwner() != nullptr) controller_->GetOwner()->ProcessEvent(event);
    return kToVerifyConfig;
  }
  // An answer to neither request means the exchange is out of step, so the run ends with an error
  // instead of waiting on.
  wxLogVerbose("%s: unexpected response message data", kTag);
  RecordError(core::status::kInvalidResponse);
  return kToError;
}

}  // namespace controller
