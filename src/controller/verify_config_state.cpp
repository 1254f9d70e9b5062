/*
 * Runs a list of checks one after another, each as a request whose answer becomes rows in a
 * window, and repeats the list after a pause. Enter and ProcessTimer both begin a pass in
 * RunSteps. A step sends its request and returns kStay; ProcessMessage later hands the answer to
 * the matching handler, which adds the rows and calls NextStep. current_step_ holds the place in
 * the pass and awaited_request_ the request still out. DialogExit turns the user's choice into the
 * next state.
 */
#include "controller/verify_config_state.h"

#include <wx/log.h>

#include "controller/controller_ids.h"
#include "controller/state_support.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "platform/text.h"
#include "protocol/request_types.h"
#include "protocol/status_event.h"

namespace controller {

using protocol::MessageData;

namespace {

// Milliseconds, counted from the end of a pass, so a full cycle also includes the time the answers
// take.
constexpr int kRefreshMs = 10000;
constexpr int kPass = 0;
constexpr int kWarning = 1;
constexpr int kFail = 2;
constexpr int kCannotPingGateway = 1024;


}  // namespace

VerifyConfigState::VerifyConfigState(IController* controller)
    : IState(controller, "Verify config state", kVerifyConfigStateId) {
  // The setting decides here whether the lists hold the battery step at all. DoBattery reads it
  // again, so a step listed now is skipped if the setting has been turned off since.
  const bool battery_run = core::Settings::GetBool("battery_run", CurrentProjectId());
  for (const char* key : {"OP", "MC"}) {
    VerificationStepList& steps = step_lists_[key];
    steps.push_back({"Wireless Adapter", &VerifyConfigState::DoWireless, this});
    if (battery_run) steps.push_back({"Battery 1 Charge", &VerifyConfigState::DoBattery, this});
  }
}

VerifyConfigState::~VerifyConfigState() {
  refresh_timer_.reset();
  CloseDialog();
}

void VerifyConfigState::CloseDialog() {
  if (dialog_) dialog_->Close();
  dialog_.reset();
}

int VerifyConfigState::Enter() {
  wxLogStatus("%s: Entering state", "VerifyConfigState::Enter");
  dialog_.reset();
  // A request left from an earlier stay must not make StopIsAnswered promise an answer.
  awaited_request_ = 0;
  return RunSteps();
}

int VerifyConfigState::RunSteps() {
  const std::vector<std::string> scenarios = core::Project::GetScenarioList(CurrentProjectId());
  if (!scenarios.empty()) key_ = scenarios.front();
  // The window is kept from pass to pass; a new one is made only after it was closed or on a fresh
  // Enter.
  if (!dialog_) dialog_ = controller_->Environment().CreateVerifyDialog(controller_, BenchmarkTitle());
  if (!dialog_->IsShown()) dialog_->Show();
  dialog_->RefreshList();
  // Without a scenario no request is sent and no timer started; the window just waits for the
  // user.
  if (scenarios.empty()) return kStay;
  current_step_ = 0;
  return CallCurrentStep();
}

int VerifyConfigState::CallCurrentStep() {
  auto found = step_lists_.find(key_);
  // An index past the end means the pass is done: with two steps, 0 is the wireless check, 1 the
  // battery check and 2 starts the refresh timer. A key without a list ends up here too, but gets
  // no timer.
  if (found == step_lists_.end() || current_step_ >= found->second.size()) {
    if (found != step_lists_.end() && current_step_ > 0) {
      // After the last step: refresh in a while.
      refresh_timer_ = controller_->Environment().CreateTimer(controller_, kStateTimerId);
      refresh_timer_->Start(kRefreshMs);
      dialog_->UpdateSummary();
      dialog_->ShowBatteryRunNote(core::Settings::GetBool("battery_run", CurrentProjectId()));
    }
    return kStay;
  }
  const VerificationStep& step = found->second[current_step_];
  // The step either returns kStay to wait for its answer or goes straight on through NextStep.
  return (step.state->*step.operation)();
}

int VerifyConfigState::NextStep() {
  ++current_step_;
  return CallCurrentStep();
}

int VerifyConfigState::DoWireless() {
  if (SendRequest(controller_, MessageData(protocol::request::kWirelessAdapterStatus))) {
    // Set only once the request is really out, because StopIsAnswered relies on it.
    awaited_request_ = protocol::request::kWirelessAdapterStatus;
    return kStay;
  }
  wxLogError("%s: failed to send message to harness", "VerifyConfigState::DoWireless");
  RecordError(core::status::kSendFailed);
  return kToError;
}

int VerifyConfigState::DoBattery() {
  if (!core::Settings::GetBool("battery_run", CurrentProjectId())) return NextStep();
  if (SendRequest(controller_, MessageData(protocol::request::kGetBatteryCondition))) {
    awaited_request_ = protocol::request::kGetBatteryCondition;
    return kStay;
  }
  wxLogError("%s: failed to send message to harness", "VerifyConfigState::DoBattery");
  RecordError(core::status::kSendFailed);
  return kToError;
}

int VerifyConfigState::ProcessMessage() {
  const MessageData& response = *controller_->GetLastMessage();
  // Cleared before the handlers run: ProcessWireless can go on to DoBattery, which stores the next
  // request here, and clearing afterwards would lose it.
  if (response.IsResponseTo(awaited_request_)) awaited_request_ = 0;
  // The answer to a request that was out when the user stopped: the stop
  // closed the window, and this answer is the one that ends the run.
  if (core::RunState::Load().status == core::kStatusCanceled) {
    wxLogVerbose("%s: the user has cancelled the run", "VerifyConfigState::ProcessMessage");
    RecordUserStop();
    return kToCancel;
  }
  // The handlers below use dialog_ unchecked, so an answer that comes after the window was closed
  // is dropped here.
  if (!dialog_) return kStay;
  if (response.IsResponseTo(protocol::request::kGetBatteryCondition)) return ProcessBatteryCondition(response);
  if (response.IsResponseTo(protocol::request::kWirelessAdapterStatus)) return ProcessWireless(response);
  wxLogVerbose("%s: unexpected response message data", "VerifyConfigState::ProcessMessage");
  RecordError(core::status::kInvalidResponse);
  return kToError;
}

int VerifyConfigState::ProcessBatteryCondition(const MessageData& response) {
  int count = 0;
  bool plugged = false;
  bool battery = false;
  double overall = 0.0;
  response.GetInt("batterycount", &count);
  response.GetBool("plugged", &plugged);
  response.GetBool("battery", &battery);
  response.GetDouble("overallpercent", &overall);
  const std::string charge_title = Translated("Battery charge");
  const std::string health_title = Translated("Battery health");
  const bool battery_run = core::Settings::GetBool("battery_run", CurrentProjectId());
  // Both rows fail and the owner gets no battery event, but the pass still goes on to its end.
  if (battery_run && !battery) {
    dialog_->AddItem(charge_title, kFail, "No battery in the system");
    dialog_->AddItem(health_title, kFail, "No battery in the system");
    return NextStep();
  }
  if (battery_run && !plugged) {
    dialog_->AddItem("AC Power", kWarning, "AC power is unplugged");
  } else {
    // Takes away the warning of an earlier pass once the mains is plugged in again.
    dialog_->RemoveItem("AC Power");
  }
  protocol::StatusEvent event(0);
  event.SetBattery(overall, plugged);
  if (controller_->GetOwner() != nullptr) controller_->GetOwner()->ProcessEvent(event);
  // The batteries' fields are numbered from 1: "percent1" and "wear1", then "percent2" and
  // "wear2".
  for (int i = 1; i <= count; ++i) {
    double charge = 0.0;
    double wear = 0.0;
    response.GetDouble(wxString::Format("%s%d", "percent", i), &charge);
    response.GetDouble(wxString::Format("%s%d", "wear", i), &wear);
    // Turns a fraction into whole percent, rounded to the nearest: 0.874 gives 87 and 0.876 gives
    // 88.
    const int charge_percent = static_cast<int>(charge * 100 + 0.5);
    const double health = 1.0 - wear;
    const int health_percent = static_cast<int>(health * 100 + 0.5);
    std::string charge_row = charge_title;
    std::string health_row = health_title;
    // A single battery keeps the plain titles; numbers appear only when there are rows to tell
    // apart.
    if (count > 1) {
      charge_row = platform::ToUtf8(wxString::Format("%s %d %s", Translated("Battery"), i, Translated("Charge")));
      health_row = platform::ToUtf8(wxString::Format("%s %d %s", Translated("Battery"), i, Translated("Health")));
    }
    // The text stops at 100%, so a reported 1.03, which rounds to 103, still shows as 100%.
    const std::string charge_text =
        charge_percent < 100 ? platform::ToUtf8(wxString::Format("%s %d%%", charge_title, charge_percent))
                             : charge_title + " 100%";
    const std::string health_text = platform::ToUtf8(wxString::Format("%s %d%%", health_title, health_percent));
    dialog_->AddItem(charge_row, kPass, charge_text);
    // The limit is tested on the unrounded value: a wear of 0.204 leaves a health of 0.796, which
    // shows as 80% and is still a warning.
    dialog_->AddItem(health_row, health < 0.8 ? kWarning : kPass, health_text);
  }
  return NextStep();
}

int VerifyConfigState::ProcessWireless(const MessageData& response) {
  wxLogVerbose("%s: received wireless adapter info", "VerifyConfigState::ProcessMessage");
  int code = 0;
  wxString gateway;
  response.GetInt("wirelssadaptertatus", &code);
  response.GetString("gateway", &gateway);
  int status = kPass;
  std::string description =
      platform::ToUtf8(wxString::Format("%s OK (%s)", platform::FromUtf8(Translated("Wireless connection")), gateway));
  // Any code but 0 replaces the OK text with the message table's text for that code.
  if (code != 0) {
    status = kFail;
    core::ErrorMessageTable table;
    description = table.GetText(code);
    // The one text that names the gateway; filled as data, never as a format.
    if (code == kCannotPingGateway) {
      const std::string::size_type at = description.find("%s");
      if (at != std::string::npos) description.replace(at, 2, platform::ToUtf8(gateway));
    }
  }
  auto found = step_lists_.find(key_);
  // The row takes its title from the current step, so this must come before NextStep moves the
  // index.
  const std::string title =
      found != step_lists_.end() && current_step_ < found->second.size() ? found->second[current_step_].title : "";
  dialog_->AddItem(title, status, description);
  return NextStep();
}

int VerifyConfigState::ProcessTimer() {
  wxLogVerbose("%s: refresh configuration verification info", "VerifyConfigState::ProcessTimer");
  // The fired timer is dropped first; the end of the new pass makes the next one.
  refresh_timer_.reset();
  return RunSteps();
}

int VerifyConfigState::DialogExit() {
  refresh_timer_.reset();
  if (!dialog_) return kStay;
  // Read before CloseDialog destroys the window. Any result other than kResultContinue cancels the
  // run.
  const int result = dialog_->GetResult();
  CloseDialog();
  return result == kResultContinue ? kToRunning : kToCancel;
}

// awaited_request_ is left as it is, so StopIsAnswered can still tell whether an answer is due
// that will end the run in ProcessMessage.
void VerifyConfigState::Leave() {
  refresh_timer_.reset();
  CloseDialog();
}

void VerifyConfigState::Exit() {
  refresh_timer_.reset();
  CloseDialog();
}

}  // namespace controller
