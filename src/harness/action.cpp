/*
 * Carries a request's work from start to completion and reports status on the way. ActionNormal
 * works on the caller's thread and then calls NotifyDone. ActionThread starts a ThreadRunner,
 * whose Entry calls DoWork and marks the link finished; OnExit then posts an event back to the
 * action, and its handler calls NotifyDone on the GUI thread. The link's lock guards the started
 * and finished flags and the pointer to the action, which the destructor clears once DoWork has
 * returned.
 */
#include "harness/action.h"

#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/thread.h>

#include "core/run_log/db_log.h"
#include "core/texts/error_message_table.h"
#include "harness/thread_runner.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/thread_checks.h"

namespace harness {
namespace {

constexpr int kDotsIntervalMs = 500;
constexpr size_t kCommandOutputLimit = 4096;

// Output of a command is 8-bit text in the locale's encoding; fall back to
// UTF-8 and then to Latin-1 so that no output is dropped for its bytes.
wxString DecodeCommandOutput(const std::string& bytes) {
  // Below, an empty text means that a conversion failed, so empty input has to leave first.
  if (bytes.empty()) return wxString();
  wxString text(bytes.data(), wxConvLibc, bytes.size());
  if (text.empty()) text = wxString::FromUTF8(bytes.data(), bytes.size());
  // Latin-1 has a character for every byte value, so this last step cannot fail.
  if (text.empty()) text = wxString::From8BitData(bytes.data(), bytes.size());
  return text;
}

}  // namespace

Action::Action(wxEvtHandler* handler, int completion_id) : handler_(handler), completion_id_(completion_id) {}

Action::~Action() {
  if (status_timer_) status_timer_->Stop();
}

void Action::ReadRequest(const protocol::MessageData&) {}

void Action::WriteResponse(protocol::MessageData* response) {
  // Read once: a worker may change the status meanwhile, and the number sent must agree with the
  // test for the error text.
  const int status = status_;
  response->SetInt("status", status);
  if (status > 0) response->SetString("errormessage", GetErrorMessage());
}

void Action::PostWork() {}

void Action::NotifyDone() {
  SetInputBlocked(false);
  if (handler_ == nullptr) return;
  auto* done = new wxCommandEvent(wxEVT_MENU, completion_id_);
  done->SetInt(action_id_);
  done->SetExtraLong(completion_ticket_);
  // The queue takes ownership of the event. Posting rather than calling lets this method return
  // before the handler reacts, which may include deleting the action.
  wxQueueEvent(handler_, done);
}

wxString Action::GetErrorMessage() const {
  std::lock_guard<std::mutex> hold(error_lock_);
  return error_message_;
}

void Action::Fail(int status) { Fail(status, platform::FromUtf8(core::ErrorMessageTable().GetText(status))); }

void Action::Fail(int status, const wxString& message) {
  {
    std::lock_guard<std::mutex> hold(error_lock_);
    error_message_ = message;
  }
  // Stored after the text, so that whoever sees the new status also finds its message.
  status_ = status;
}

void Action::DeliverStatus(protocol::StatusEvent& event) {
  if (handler_ == nullptr) return;
  if (wxThread::IsMain()) {
    handler_->ProcessEvent(event);
  } else {
    // The Harness, the controller and the windows live on the GUI thread.
    wxQueueEvent(handler_, event.Clone());
  }
}

void Action::SendStatusMessage(const wxString& message) {
  protocol::StatusEvent event(0);
  event.SetStatusMessage(message);
  DeliverStatus(event);
}

void Action::SendProgress(int progress) {
  protocol::StatusEvent event(0);
  event.SetProgress(progress);
  DeliverStatus(event);
}

void Action::SendScenario(const wxString& scenario) {
  protocol::StatusEvent event(0);
  event.SetScenario(scenario);
  DeliverStatus(event);
}

void Action::SendBatteryEvent(double percent, bool plugged) {
  protocol::StatusEvent event(0);
  event.SetBattery(percent, plugged);
  DeliverStatus(event);
}

wxString Action::ExecuteCmd(const std::vector<std::string>& argv) {
  static const char* const kTag = "Action::ExecuteCmd";
  wxLogStatus("%s: ExecuteCmd CreateProcessW", kTag);
  platform::RunOptions options;
  options.capture_output = true;
  options.output_limit = kCommandOutputLimit;
  platform::RunResult result;
  wxLogStatus("%s: ExecuteCmd WaitForSingleObject", kTag);
  platform::Status started = platform::RunCommand(platform::ResolveBatchFile(argv), options, &result);
  if (!started.ok()) {
    wxLogError("%s: %s", kTag, platform::FromUtf8(started.message()));
    return wxString();
  }
  wxLogStatus("%s: ExecuteCmd WaitForSingleObject done", kTag);
  wxLogStatus("%s: ExecuteCmd ReadFromPipe", kTag);
  wxString output = DecodeCommandOutput(result.output);
  wxLogStatus("%s: ExecuteCmd ReadFromPipe done", kTag);
  wxLogStatus("%s: ExecuteCmd ReadFromPipe %s", kTag, output);
  return output;
}

void Action::SleepSeconds(int seconds) {
  if (seconds > 0) platform::SleepScaled(seconds * 1000);
}

void Action::SetInputBlocked(bool blocked) {
  // The emulated machine has no keyboard or mouse of its own, and the
  // host's display is never grabbed, so there is nothing to block.
  wxLogVerbose("%s: input %s", "Action::SetInputBlocked", blocked ? "blocked" : "unblocked");
}

void Action::LogPowerFailure(const char* tag, const char* text, const platform::Status& reason) {
  wxLogError("%s: %s", tag, text);
  wxLogVerbose("%s: %s", tag, platform::FromUtf8(reason.message()));
}

void Action::CreateStatusTimer() {
  // A second call must not bind the handler again, or each tick would send its message twice.
  if (status_timer_) return;
  status_timer_ = std::make_unique<wxTimer>(this, kStatusDotsTimerId);
  Bind(wxEVT_TIMER, &Action::OnStatusTimer, this, kStatusDotsTimerId);
}

void Action::StartStatusDots(int first_delay_ms) {
  if (!status_timer_) return;
  // The first delay differs from the later interval, so the timer starts as a one-shot and
  // OnStatusTimer turns it into a repeating one.
  status_timer_one_shot_ = true;
  status_timer_->StartOnce(platform::ScaledMilliseconds(first_delay_ms));
}

void Action::SetDotsBaseText(const wxString& text) {
  std::lock_guard<std::mutex> hold(status_lock_);
  dots_base_text_ = text;
}

void Action::OnStatusTimer(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  // Held while the handler processes the message on this same thread, so that handler must not
  // call SetDotsBaseText.
  std::lock_guard<std::mutex> hold(status_lock_);
  // With the base text "Wait", the counter values 0 to 3 send "Wait", "Wait.", "Wait.." and
  // "Wait..."; at 4 it starts again with no dots.
  if (dots_counter_ == 4) dots_counter_ = 0;
  SendStatusMessage(wxString::Format("%s%s", dots_base_text_, wxString('.', dots_counter_)));
  ++dots_counter_;
  if (status_timer_one_shot_) {
    status_timer_one_shot_ = false;
    status_timer_->Start(platform::ScaledMilliseconds(kDotsIntervalMs));
  }
}

void ActionNormal::Run() {
  DoWork();
  NotifyDone();
}

// Posts no completion itself; it leaves the flag for running work to look at through IsHalted.
void ActionNormal::Halt() {
  SetInputBlocked(false);
  halted_ = true;
  if (GetStatus() == kStatusNotSet) SetStatus(kStatusCancelled);
}

ActionThread::ActionThread(wxEvtHandler* handler, int completion_id)
    : Action(handler, completion_id), worker_(std::make_shared<WorkerLink>()) {
  worker_->action = this;
  Bind(wxEVT_MENU, &ActionThread::OnWorkerExit, this, ThreadRunner::kExitEventId);
}

ActionThread::~ActionThread() {
  // DoWork must have returned before the pointer is cleared; from then on OnExit finds no action
  // and posts nothing.
  WaitForWorker();
  {
    std::lock_guard<std::mutex> hold(worker_->lock);
    worker_->action = nullptr;
  }
  // Joined without holding the lock, because OnExit takes it and the thread could otherwise never
  // end.
  if (runner_) runner_->Wait();
}

void ActionThread::Run() {
  {
    std::lock_guard<std::mutex> hold(worker_->lock);
    if (worker_->started) return;
    // Set before the thread exists, so that a second Run does nothing and a Halt from here on
    // waits for the work.
    worker_->started = true;
  }
  runner_ = std::make_unique<ThreadRunner>(worker_);
  if (runner_->Run() != wxTHREAD_NO_ERROR) {
    runner_.reset();
    wxLogError("%s: could not start the worker thread", "ActionThread::Run");
    {
      std::lock_guard<std::mutex> hold(worker_->lock);
      // No worker will ever set this, and WaitForWorker would block forever in Halt or the
      // destructor.
      worker_->finished = true;
    }
    if (GetStatus() == kStatusNotSet) SetStatus(core::status::kFailed);
    NotifyDone();
  }
}

void ActionThread::Halt() {
  SetInputBlocked(false);
  // Set before the wait, so DoWork can notice it; a status that DoWork sets afterwards replaces
  // it. The completion still comes from the worker's exit event.
  if (GetStatus() == kStatusNotSet) SetStatus(kStatusCancelled);
  WaitForWorker();
}

void ActionThread::WaitForWorker() {
  std::unique_lock<std::mutex> hold(worker_->lock);
  if (!worker_->started) return;
  // The condition covers a worker that finished before the wait began as well as spurious
  // wake-ups.
  worker_->work_done.wait(hold, [this] { return worker_->finished; });
}

void ActionThread::OnWorkerExit(wxCommandEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  NotifyDone();
}

wxThread::ExitCode ThreadRunner::Entry() {
  // The worker's records reach the run log before each log call returns.
  core::WorkerThreadLog thread_log;
  ActionThread* action = nullptr;
  {
    // Held just long enough to copy the pointer; keeping it during DoWork would block the other
    // users of the link.
    std::lock_guard<std::mutex> hold(link_->lock);
    action = link_->action;
  }
  // The action waits for `finished` before it goes, so it outlives DoWork.
  if (action != nullptr) action->DoWork();
  {
    std::lock_guard<std::mutex> hold(link_->lock);
    link_->finished = true;
  }
  link_->work_done.notify_all();
  return 0;
}

void ThreadRunner::OnExit() {
  // Held across the test and the posting, so the destructor cannot clear the pointer and free the
  // action in between.
  std::lock_guard<std::mutex> hold(link_->lock);
  if (link_->action != nullptr) wxQueueEvent(link_->action, new wxCommandEvent(wxEVT_MENU, kExitEventId));
}

}  // namespace harness
