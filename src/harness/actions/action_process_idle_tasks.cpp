/*
 * Has Windows process its pending idle tasks, with an optional wait before and after. DoWork leads
 * to StartIdleTasks directly or through the pre-idle timer; the end of the process comes back
 * through CallAfter to OnProcessEnd, which finishes or starts the post-idle timer. These paths and
 * Halt end in Finish, where finished_ lets NotifyDone run once. Dimming is switched off before the
 * first wait and on again when the process ends or the action is halted.
 */
#include "harness/actions/action_process_idle_tasks.h"

#include <wx/log.h>

#include "core/run_state/run_state.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "platform/clock.h"
#include "platform/expand_path.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/thread_checks.h"
#include "protocol/request_types.h"

namespace harness {
namespace {

constexpr const char* kDisableDimming = "%BENCHMARK_DIR%/Scripts/ScriptCommon/DisableDimming.exe";
constexpr const char* kEnableDimming = "%BENCHMARK_DIR%/Scripts/ScriptCommon/EnableDimming.exe";
constexpr const char* kIdleTaskCommand = "rundll32.exe advapi32.dll,ProcessIdleTasks";

std::vector<std::string> CommandOf(const char* text) {
  return platform::ResolveBatchFile(platform::SplitCommandLine(platform::ExpandPath(text)));
}

}  // namespace

ActionProcessIdleTasks::ActionProcessIdleTasks(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id),
      pre_idle_timer_(std::make_unique<wxTimer>(this, kPreIdleTimerId)),
      post_idle_timer_(std::make_unique<wxTimer>(this, kPostIdleTimerId)) {
  action_id_ = protocol::request::kProcessIdleTasks;
  Bind(wxEVT_TIMER, &ActionProcessIdleTasks::OnPreIdle, this, kPreIdleTimerId);
  Bind(wxEVT_TIMER, &ActionProcessIdleTasks::OnPostIdle, this, kPostIdleTimerId);
  CreateStatusTimer();
  StartStatusDots(2000);
}

ActionProcessIdleTasks::~ActionProcessIdleTasks() {
  pre_idle_timer_->Stop();
  post_idle_timer_->Stop();
  if (idle_process_) idle_process_->Detach();
}

void ActionProcessIdleTasks::ReadRequest(const protocol::MessageData& request) {
  request.GetLong("preidle", &pre_idle_);
  request.GetLong("postidle", &post_idle_);
}

void ActionProcessIdleTasks::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetLong("preidle", pre_idle_);
  response->SetLong("postidle", post_idle_);
}

// The English text is the lookup key, so it is translated before numbers are formatted in; a
// translation of the idling text must keep its single %d.
wxString ActionProcessIdleTasks::Translated(const char* english) const {
  return platform::FromUtf8(
      core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage()));
}

void ActionProcessIdleTasks::Finish() {
  if (finished_) return;
  finished_ = true;
  NotifyDone();
}

void ActionProcessIdleTasks::DoWork() {
  wxLogStatus("%s: Running action", "ActionProcessIdleTasks::DoWork");
  SetInputBlocked(true);
  const int project_id = core::RunState::Load().project_id;
  // With the setting off for this project the request succeeds at once, and neither dimming nor
  // the idle tasks are touched.
  if (!core::Settings::GetBool("process_idle_task", project_id)) {
    SetStatus(0);
    Finish();
    return;
  }
  platform::ChildProcess disable_dimming;
  if (!disable_dimming.Start(CommandOf(kDisableDimming), std::string(), nullptr).ok()) {
    // Recorded but not fatal: the pre-idle wait and the tasks still run.
    Fail(core::status::kDisableDimmingFailed, "Failed to launch the process to disable dimming.");
  }
  disable_dimming.Detach();
  if (pre_idle_ > 0) {
    SetDotsBaseText(wxString::Format(Translated("Idling for %d seconds"), static_cast<int>(pre_idle_)));
    // Seconds become milliseconds, so a pre-idle of 30 asks for 30000 before scaling. Zero or a
    // negative value skips the wait.
    pre_idle_timer_->StartOnce(platform::ScaledMilliseconds(static_cast<int>(pre_idle_ * 1000)));
  } else {
    StartIdleTasks();
  }
}

void ActionProcessIdleTasks::OnPreIdle(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  StartIdleTasks();
}

void ActionProcessIdleTasks::StartIdleTasks() {
  // Halt may have finished the action already; no process must start after that.
  if (finished_) return;
  SetDotsBaseText(Translated("Processing idle tasks"));
  idle_process_ = std::make_unique<platform::ChildProcess>();
  // The end is reported on the process's own thread and handled on the GUI
  // thread, as the toolkit's process-end event would be.
  platform::Status s = idle_process_->Start(CommandOf(kIdleTaskCommand), std::string(), [this](int, int exit_code) {
    CallAfter([this, exit_code] { OnProcessEnd(exit_code); });
  });
  process_id_ = idle_process_->pid();
  // A pid below 1 counts as a failed start even when the status is ok; the action then finishes
  // here rather than in OnProcessEnd.
  if (!s.ok() || process_id_ < 1) {
    Fail(core::status::kIdleTasksNotStarted, "Failed to launch process idle tasks");
    Finish();
  }
}

void ActionProcessIdleTasks::RunEnableDimming() {
  platform::RunOptions options;
  options.capture_output = false;
  platform::RunResult result;
  // Unlike the disabling program, this one goes through RunCommand, because its exit status
  // counts: a non-zero one is a failure too.
  if (!platform::RunCommand(CommandOf(kEnableDimming), options, &result).ok() || result.exit_status != 0) {
    Fail(core::status::kEnableDimmingFailed, "Failed to launch the process to enable dimming.");
  }
}

void ActionProcessIdleTasks::OnProcessEnd(int exit_code) {
  VANTREL_ASSERT_GUI_THREAD();
  if (finished_) return;
  // Comes before the exit code is looked at, so dimming returns after failed idle tasks as well.
  RunEnableDimming();
  if (exit_code != 0) {
    Fail(core::status::kIdleTasksFailed, wxString::Format("Process idle tasks failed with return code %d", exit_code));
    Finish();
    return;
  }
  if (post_idle_ < 1) {
    SetStatus(0);
    Finish();
    return;
  }
  SetDotsBaseText(wxString::Format(Translated("Idling for %d seconds"), static_cast<int>(post_idle_)));
  post_idle_timer_->StartOnce(platform::ScaledMilliseconds(static_cast<int>(post_idle_ * 1000)));
}

void ActionProcessIdleTasks::OnPostIdle(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  SetStatus(0);
  Finish();
}

void ActionProcessIdleTasks::Halt() {
  ActionNormal::Halt();
  RunEnableDimming();
  if (idle_process_) {
    idle_process_->Detach();
    // Killed only if still running; a failed kill is logged and the halt carries on.
    if (!idle_process_->HasEnded() && !idle_process_->Kill().ok()) {
      wxLogWarning("%s: Could not kill Process idle tasks [%d]", "ActionProcessIdleTasks::Halt", process_id_);
    }
  }
  pre_idle_timer_->Stop();
  post_idle_timer_->Stop();
  // Sets finished_, so a process end still queued by CallAfter returns early in OnProcessEnd and
  // changes no status.
  Finish();
}

}  // namespace harness
