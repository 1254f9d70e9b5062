/*
 * Drives a benchmark run as a state machine between the harness and the owner window. Socket
 * records, timer ticks and dialog exits are handed to the current state, and the target it returns
 * goes to TransitionFrom, which leaves the old state, tells the owner and enters the new one. Init
 * must build the states and SetChannel supply the endpoint before Run can connect. Handlers can
 * run nested event loops, so a target counts only while the state that produced it is still
 * current. The status saved in core::RunState decides how a lost connection is taken.
 */
#include "controller/controller.h"

#include <wx/log.h>

#include "controller/battery_state.h"
#include "controller/connected_state.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/done_states.h"
#include "controller/error_state.h"
#include "controller/ready_state.h"
#include "controller/reconnect_state.h"
#include "controller/running_state.h"
#include "controller/state_support.h"
#include "controller/verify_config_state.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "protocol/local_message.h"
#include "protocol/status_event.h"
#include "platform/text.h"
#include "platform/thread_checks.h"
#include "protocol/local_message.h"
#include "protocol/request_types.h"
#include "protocol/status_event.h"

namespace controller {

using protocol::MessageData;

namespace {

// A missing field and a stored false both give false.
bool ReadBool(const MessageData& record, const char* name) {
  bool value = false;
  return record.GetBool(name, &value) && value;
}

}  // namespace

Controller::Controller(wxEvtHandler* owner, std::unique_ptr<ControllerEnvironment> environment)
    : IController(owner), environment_(std::move(environment)) {
  // The states and the battery timer use the environment without a null check, so a caller that
  // passes none gets the default one.
  if (!environment_) environment_ = std::make_unique<ControllerEnvironment>();
  // Each target gets an empty slot, so GetState returns null for it until Init has run. A new
  // target needs an entry in Init as well.
  for (int target :
       {kToReady, kToConnected, kToVerifyConfig, kToReconnect, kToBattery, kToRunning, kToDone, kToCancel, kToError}) {
    states_[target] = nullptr;
  }
  // The three timers share one event type and are told apart only by id.
  Bind(wxEVT_SOCKET, &Controller::OnResponseData, this, protocol::channel::kController);
  Bind(wxEVT_TIMER, &Controller::OnStateTimer, this, kStateTimerId);
  Bind(wxEVT_TIMER, &Controller::OnBatteryTimerDone, this, kBatteryTimerId);
  Bind(wxEVT_TIMER, &Controller::OnShutdownTimeout, this, kShutdownTimerId);
  Bind(wxEVT_MENU, &Controller::OnDialogExit, this, kDialogExitId);
}

// The states go first, while the channel and the environment they reach through this controller
// still exist.
Controller::~Controller() {
  DeleteStates();
  StopBatteryTimer();
  channel_.reset();
}

// Read from the saved run state at each call, so a change of project is seen at once.
int Controller::ProjectId() const { return core::RunState::Load().project_id; }

// Takes ownership of the endpoint and drops the one held before.
void Controller::SetChannel(protocol::Message* endpoint) { channel_.reset(endpoint); }

// Keeps a copy, because the record passed in is usually a local of the socket handler while states
// read it later through GetLastMessage.
void Controller::SetLastMessage(const MessageData& record) { last_message_ = std::make_unique<MessageData>(record); }

// May be called again: the old states and the last message are dropped and the machine starts over
// in the ready state. That state is entered by hand because TransitionFrom ignores a move when
// there is no current state.
bool Controller::Init() {
  DeleteStates();
  states_[kToReady] = std::make_unique<ReadyState>(this);
  states_[kToConnected] = std::make_unique<ConnectedState>(this);
  states_[kToVerifyConfig] = std::make_unique<VerifyConfigState>(this);
  states_[kToReconnect] = std::make_unique<ReconnectState>(this);
  states_[kToRunning] = std::make_unique<RunningState>(this);
  states_[kToBattery] = std::make_unique<BatteryState>(this);
  states_[kToDone] = std::make_unique<DoneState>(this);
  states_[kToCancel] = std::make_unique<CancelState>(this);
  states_[kToError] = std::make_unique<ErrorState>(this);
  current_ = states_[kToReady].get();
  StateChangedEvent changed(current_->GetId());
  if (GetOwner() != nullptr) GetOwner()->ProcessEvent(changed);
  current_->Enter();
  return true;
}

void Controller::DeleteStates() {
  // Cleared before the states are destroyed, so an event that comes in meanwhile finds no state
  // and is ignored by the handlers.
  current_ = nullptr;
  for (auto& entry : states_) entry.second.reset();
  last_message_.reset();
}

IState* Controller::GetState(int target) {
  auto found = states_.find(target);
  return found == states_.end() ? nullptr : found->second.get();
}

int Controller::GetStateId() { return current_ != nullptr ? current_->GetId() : 0; }

std::string Controller::GetStateName() { return current_ != nullptr ? current_->GetName() : std::string(); }

// Starts the run by connecting to the harness. A channel that is already connected is a success
// without any move; otherwise the controller must be in the ready state. When connecting fails, it
// stays there, so Run can be called again.
bool Controller::Run() {
  static const char* const kTag = "Controller::Run";
  if (channel_ && channel_->IsConnected()) {
    wxLogVerbose("%s: controller is already connected to harness", kTag);
    return true;
  }
  if (current_ != nullptr && current_->GetId() == kReadyStateId) {
    if (channel_ && channel_->Connect()) {
      Transition(kToConnected);
      return true;
    }
    wxLogError("%s: unable to connect to harness", kTag);
    return false;
  }
  wxLogError("%s: the current state (%d) when trying to start the controller is invalid", kTag, GetStateId());
  return false;
}

// Stops the run, in one of two ways. If the harness can answer, it is sent an interrupt and the
// current state stays until something comes back. If not, the run goes to the cancel state at
// once. False means there was nothing to stop: no state yet, or the run is already done.
bool Controller::Abort() {
  static const char* const kTag = "Controller::Abort";
  if (current_ == nullptr || current_->GetId() == kDoneStateId) return false;
  const bool connected = channel_ && channel_->IsConnected();
  if (!connected || !current_->StopIsAnswered()) {
    // Nothing will answer the interrupt here (no harness, or a wait for a
    // reboot or an unplug): the stop ends the run at once.
    wxLogMessage("%s: no answer can come in the %s, cancelling the run", kTag, platform::FromUtf8(GetStateName()));
    // Saved before the state is left, so whatever reads the run state from here on sees a
    // cancelled run.
    core::RunState::SaveStatus(core::kStatusCanceled);
    current_->Leave();
    StopBatteryTimer();
    // No state runs after this one to fill in the text.
    RecordUserStop();
    Transition(kToCancel);
    return true;
  }
  core::RunState::SaveStatus(core::kStatusCanceled);
  current_->Leave();
  StopBatteryTimer();
  if (!channel_->Send(MessageData(protocol::record::kInterruptHalt), true)) {
    wxLogError("%s: failed to send a halt message data over to the harness", kTag);
    // The stop itself was still accepted, so the method returns true although the run now goes to
    // the error state.
    core::Project::SetError(ProjectId(), core::status::kSendFailed, std::string());
    Transition(kToError);
  }
  return true;
}

bool Controller::Disconnect() {
  if (channel_ && channel_->IsConnected()) return channel_->Disconnect();
  return true;
}

// Used by the wait for a restarted harness: outside the reconnect state a missing connection is
// refused. A failed attempt is logged only as verbose and changes no state, so the caller can try
// again.
bool Controller::Reconnect() {
  static const char* const kTag = "Controller::Reconnect";
  if (channel_ && channel_->IsConnected()) {
    wxLogVerbose("%s: already connected", kTag);
    return true;
  }
  if (current_ == nullptr || current_->GetId() != kReconnectStateId) {
    wxLogError("%s: current state is not reconnect state", kTag);
    return false;
  }
  if (channel_ && channel_->Connect()) {
    wxLogVerbose("%s: reconnected to harness", kTag);
    return true;
  }
  wxLogVerbose("%s: unable to reconnect", kTag);
  return false;
}

int Controller::Transition(int target) { return TransitionFrom(current_, target); }

// Moves the run to `target` on behalf of `producer`, the state that asked for it. Returns the id
// of the state the run ends up in, or kStay when the request was ignored.
int Controller::TransitionFrom(IState* producer, int target) {
  static const char* const kTag = "Controller::Transition";
  if (target == kStay) return kStay;
  // A state may open a dialog while it handles a message, and an event in the dialog's loop may
  // move the run on. The target the first state returns afterwards is out of date and must not
  // undo that move.
  if (producer != current_ || current_ == nullptr) {
    wxLogVerbose("%s: a state that is no longer current asked for a move; ignored", kTag);
    return kStay;
  }
  IState* next = GetState(target);
  if (next == nullptr) {
    wxLogError("%s: no state for the target (%d)", kTag, target);
    return kStay;
  }
  // A move to the state already current neither leaves nor enters it again.
  if (next->GetId() == current_->GetId()) return current_->GetId();
  // Enter may name a further target, which is followed here without recursion. For example,
  // BatteryState::Enter returns kToRunning for a project that is no battery test, so the loop
  // leaves the battery state at once and enters the running state.
  for (;;) {
    wxLogVerbose("%s: transition the controller from %s to the %s", kTag, platform::FromUtf8(current_->GetName()),
                 platform::FromUtf8(next->GetName()));
    current_->Exit();
    current_ = next;
    wxLogVerbose("%s: the controller is in the %s", kTag, platform::FromUtf8(current_->GetName()));
    StateChangedEvent changed(current_->GetId());
    // The owner is told before Enter runs, so in a chain of moves it hears of the states in the
    // order they are entered.
    if (GetOwner() != nullptr) GetOwner()->ProcessEvent(changed);
    IState* entered = current_;
    const int entered_target = entered->Enter();
    // A nested event loop inside Enter may have moved the run on already.
    if (current_ != entered || entered_target == kStay) break;
    next = GetState(entered_target);
    if (next == nullptr || next->GetId() == current_->GetId()) break;
  }
  return current_->GetId();
}

void Controller::OnResponseData(wxSocketEvent& event) {
  static const char* const kTag = "Controller::OnResponseData";
  VANTREL_ASSERT_GUI_THREAD();
  if (current_ == nullptr || !channel_) return;
  if (event.GetSocketEvent() == wxSOCKET_INPUT) {
    MessageData record;
    if (channel_->Receive(&record)) ProcessResponseMessage(record);
  } else if (event.GetSocketEvent() == wxSOCKET_LOST) {
    wxLogVerbose("%s: lost connection to harness", kTag);
    ConnectionLost();
  }
}

// The order of the tests matters. A completed run ignores the loss whatever its state, and an
// error state goes on to done even when a reboot was expected. Only a loss that none of the cases
// explains is recorded as a failure.
void Controller::ConnectionLost() {
  static const char* const kTag = "Controller::OnResponseData";
  const int status = core::RunState::Load().status;
  if (status == core::kStatusCompleted) {
    wxLogVerbose("%s: ignore connection lost when the run is completed", kTag);
    channel_->Disconnect();
  } else if (current_->GetId() == kErrorStateId) {
    wxLogVerbose("%s: lost connection while the controller in the error state, transition to done state", kTag);
    channel_->Disconnect();
    Transition(kToDone);
  } else if (status == core::kStatusResume) {
    wxLogVerbose("%s: connection lost was expected", kTag);
    // Records that arrived before the connection broke are still read, since the response the
    // state waits for may be among them. Handling one may delete the states, hence the test of
    // current_ in each round.
    MessageData record;
    while (current_ != nullptr && channel_->Receive(&record)) ProcessResponseMessage(record);
    channel_->Disconnect();
    // A record handled in the loop may have saved another status. The run must be marked for
    // resuming again before the reconnect.
    core::RunState::SaveStatus(core::kStatusResume);
    // Still in the running state means that no response moved the run on, so the wait for the
    // harness starts from here.
    if (current_ != nullptr && current_->GetId() == kRunningStateId) {
      wxLogVerbose("%s: lost connection before receiving a response message from harness", kTag);
      Transition(kToReconnect);
    }
  } else if (current_->GetId() == kDoneStateId) {
    // The run has ended; the channel only closes.
    channel_->Disconnect();
  } else {
    wxLogError("%s: unexpectedly lost connection to the harness", kTag);
    channel_->Disconnect();
    core::Project::SetError(ProjectId(), core::status::kLostConnection, std::string());
    Transition(kToError);
  }
}

// Sorts a record by its kind. Log and status records only pass through to the log and the owner,
// while responses and battery answers can move the run. Callers make sure that there is a current
// state.
void Controller::ProcessResponseMessage(const MessageData& record) {
  static const char* const kTag = "Controller::ProcessResponseMessage";
  const int type = record.GetType();
  if (record.IsLogMessage()) {
    StatusMessage(record);
  } else if (record.IsStatus()) {
    ForwardStatus(record);
  } else if (record.IsResponse()) {
    SetLastMessage(record);
    // Remembered before the call, because ProcessMessage may run an event loop that changes
    // current_.
    IState* producer = current_;
    TransitionFrom(producer, producer->ProcessMessage());
  } else if (record.IsBattery()) {
    ProcessBatteryAnswer(record);
  } else {
    wxLogVerbose("%s: invalid response message (%d)", kTag, type);
    core::Project::SetError(ProjectId(), core::status::kInvalidResponse, std::string());
    Transition(kToError);
  }
}

void Controller::StatusMessage(const MessageData& record) {
  wxString text;
  record.GetString("msg", &text);
  // The harness's text is data, never a format.
  switch (record.GetType()) {
    case 0x8001:
      wxLogMessage("%s", text);
      break;
    case 0x8002:
      wxLogError("%s", text);
      break;
    case 0x8003:
    case 0x8005:
      wxLogWarning("%s", text);
      break;
    case 0x8004:
      wxLogStatus("%s", text);
      break;
    default:
      wxLogError("%s: invalid message type (%d)", "Controller::StatusMessage", record.GetType());
  }
}

// Each value travels with a flag of its own, and only values whose flag is true are copied. A
// record that flags nothing but its progress thus leaves the event's other fields unset.
void Controller::ForwardStatus(const MessageData& record) {
  protocol::StatusEvent status(0);
  wxString text;
  if (ReadBool(record, "statusmessageValid") && record.GetString("statusmessage", &text)) {
    status.SetStatusMessage(text);
  }
  int progress = 0;
  if (ReadBool(record, "progressValid") && record.GetInt("progress", &progress)) status.SetProgress(progress);
  if (ReadBool(record, "scenarioValid") && record.GetString("scenario", &text)) status.SetScenario(text);
  if (ReadBool(record, "projectValid") && record.GetString("project", &text)) status.SetProject(text);
  if (ReadBool(record, "batterypercentValid")) {
    double percent = 0.0;
    if (!record.GetDouble("batterypercent", &percent)) percent = 0.0;
    // An unflagged plug state is reported as not plugged in.
    const bool plugged = ReadBool(record, "ispluggedValid") && ReadBool(record, "isplugged");
    status.SetBattery(percent, plugged);
  }
  if (GetOwner() != nullptr) GetOwner()->ProcessEvent(status);
}

void Controller::ProcessBatteryAnswer(const MessageData& record) {
  static const char* const kTag = "Controller::ProcessResponseMessage";
  const int project_id = ProjectId();
  int status = 0;
  if (!record.GetInt("status", &status)) status = record.Has("status") ? status : 0;
  double percent = 0.0;
  if (!record.GetDouble("percent", &percent)) percent = record.Has("percent") ? percent : 0.0;
  const bool plugged = ReadBool(record, "plugged");
  const bool battery = ReadBool(record, "battery");
  // A failed reading is recorded and ends the polling, but the rest of the method still runs, so
  // the owner and a waiting plan row get their answer.
  if (status != 0) {
    wxLogVerbose("%s: battery status error recieved (%d)", kTag, status);
    core::Project::SetError(project_id, status, std::string());
    StopBatteryTimer();
  }
  // Ends a battery run when the charge falls to the threshold. With a threshold of 25, a reading
  // of 0.25 becomes 25 and completes the run; 0.26 becomes 26 and lets it go on.
  if (core::Settings::GetBool("battery_run", project_id) && battery) {
    wxLogVerbose("Battery reading: %f", percent);
    // The answer carries the charge as a fraction; the threshold is percent.
    if (percent * 100.0 <= core::Settings::GetInt("battery_threshold", project_id)) {
      // No transition is made here. The saved status also makes ConnectionLost ignore the harness
      // closing the channel afterwards.
      core::RunState::SaveStatus(core::kStatusCompleted);
    }
  }
  SetBatteryPercent(percent);
  protocol::StatusEvent event(0);
  event.SetBattery(percent, plugged);
  if (GetOwner() != nullptr) GetOwner()->ProcessEvent(event);
  // A plan's "battery" row waits for this answer as its response.
  if (current_ != nullptr && current_->AwaitedRequestType() == protocol::record::kBattery) {
    SetLastMessage(record);
    IState* producer = current_;
    TransitionFrom(producer, producer->ProcessMessage());
  }
}

void Controller::OnStateTimer(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  if (current_ == nullptr) return;
  IState* producer = current_;
  TransitionFrom(producer, producer->ProcessTimer());
}

// The state that opened the dialog reads its result and picks the target; the event itself carries
// nothing that is used.
void Controller::OnDialogExit(wxCommandEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  if (current_ == nullptr) return;
  IState* producer = current_;
  TransitionFrom(producer, producer->DialogExit());
}

void Controller::OnShutdownTimeout(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  // Only the running state arms this timer; once it is left the time-out
  // means nothing.
  if (current_ == nullptr || current_->GetId() != kRunningStateId) return;
  wxLogWarning("Possible system shutdown never occured; reverting back to error");
  // The id test above is what makes this cast valid.
  static_cast<RunningState*>(current_)->RecordShutdownTimeout();
  Transition(kToError);
}

// Replaces any timer already running. The period is kept in seconds so that OnBatteryTimerDone can
// start the next round with it, while the timer takes milliseconds: 60 becomes 60000.
void Controller::StartBatteryTimer(int seconds) {
  StopBatteryTimer();
  battery_timer_period_ = seconds;
  battery_timer_ = environment_->CreateTimer(this, kBatteryTimerId);
  battery_timer_->Start(seconds * 1000);
}

void Controller::StopBatteryTimer() {
  if (battery_timer_) battery_timer_->Stop();
  battery_timer_.reset();
}

// Asks for one battery reading; the answer comes back through ProcessBatteryAnswer.
void Controller::OnBatteryTimerDone(wxTimerEvent&) {
  static const char* const kTag = "Controller::OnBatteryTimerDone";
  MessageData request(protocol::record::kBattery);
  request.SetBool("batteryrun", core::Settings::GetBool("battery_run", ProjectId()));
  wxLogVerbose("%s: Sending battery status update request", kTag);
  if (!channel_ || !channel_->Send(request, true)) {
    wxLogError("%s: failed to send a request for battery status", kTag);
  }
  // Started again even when the send failed, so a lost request costs one reading and not the whole
  // series. The polling goes on until StopBatteryTimer is called.
  StartBatteryTimer(battery_timer_period_);
}

}  // namespace controller
