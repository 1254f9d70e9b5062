#include "controller/error_state.h"

#include <wx/log.h>

#include "controller/controller_environment.h"
#include "controller/controller_ids.h"
#include "controller/plan_sections.h"
#include "controller/run_requests.h"
#include "controller/state_support.h"
#include "core/run_state/run_state.h"
#include "core/tables/aggregation.h"
#include "core/tables/benchmark.h"
#include "core/tables/errors.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "core/xml/xml2_document.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace controller {

using protocol::MessageData;

namespace {

using Key = core::RunState::Key;

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

bool IsFatalCode(int code) { return code >= 1000 && code <= 2999; }

std::string TableTextOr(int code, const char* tag) {
  core::ErrorMessageTable table;
  if (table.Has(code)) return table.GetText(code);
  return platform::ToUtf8(wxString::Format("%s: unknown error code (%d)", tag, code));
}

}  // namespace

ErrorState::ErrorState(IController* controller) : IState(controller, "Error State", kErrorStateId) {}

int ErrorState::Enter() {
  static const char* const kTag = "ErrorState::Enter";
  wxLogStatus("%s: Entering state", kTag);
  const int project_id = CurrentProjectId();
  if (IsBlank(core::Project::GetErrorMessage(project_id))) {
    core::Project::SetErrorMessage(project_id, TableTextOr(core::Project::GetErrorNumber(project_id), kTag));
  }
  awaited_request_ = 0;
  const int stored_row = core::RunState::Load().aggregation_id;
  const PlanSection section = stored_row > 0 ? SectionOf(stored_row) : PlanSection::kMain;
  // A fatal code in the error plan is a restart that came unplanned: the
  // fatal plan still has to put the machine back, and the error plan, which
  // ends where the fatal plan begins, would not.
  const bool unplanned_in_error_plan =
      section == PlanSection::kError && IsFatalCode(core::Project::GetErrorNumber(project_id));
  if (section != PlanSection::kMain && !unplanned_in_error_plan) {
    fatal_ = section == PlanSection::kFatal;
    plan_row_ = stored_row;
    // Any other row than a reboot may not have finished when the machine
    // went down: it runs again (its work is safe to repeat).
    if (core::Aggregation::GetType(stored_row) != "reboot") {
      wxLogStatus("%s: running row %d of the %s plan again", kTag, stored_row, fatal_ ? "fatal" : "error");
      return CreateMessageData();
    }
    // Back after a reboot inside a plan: it goes on after that row.
    wxLogStatus("%s: continuing the %s plan after row %d", kTag, fatal_ ? "fatal" : "error", stored_row);
    return Next();
  }
  fatal_ = IsFatalCode(core::Project::GetErrorNumber(project_id));
  plan_row_ = fatal_ ? core::Aggregation::GetFatalBegin() : core::Aggregation::GetErrorBegin();
  return Next();
}

int ErrorState::Next() {
  wxLogStatus("%s: this is %s error", "ErrorState::Next", fatal_ ? "fatal" : "script or harness");
  plan_row_ = core::Aggregation::GetNextId(plan_row_);
  core::RunState run;
  run.aggregation_id = plan_row_;
  run.Save({Key::kAggregationId});
  if (plan_row_ <= 0) return kToDone;
  return CreateMessageData();
}

int ErrorState::SwitchToFatalPlan() {
  fatal_ = true;
  plan_row_ = core::Aggregation::GetFatalBegin();
  return Next();
}

int ErrorState::EndAsUserStopIfAsked(const char* tag) {
  if (core::RunState::Load().status != core::kStatusCanceled) return 0;
  wxLogStatus("%s: the user has stopped the run; no retry", tag);
  RecordUserStop();
  return SwitchToFatalPlan();
}

int ErrorState::CreateMessageData() {
  static const char* const kTag = "ErrorState::CreateMessageData";
  awaited_request_ = 0;
  MessageData record;
  const PlanSection section = fatal_ ? PlanSection::kFatal : PlanSection::kError;
  const BuildResult built = BuildRequest(controller_, {section, plan_row_, kTag}, &record);
  if (built == BuildResult::kTooManyReboots) {
    if (fatal_) return Next();
    RecordTooManyReboots();
    return SwitchToFatalPlan();
  }
  if (built != BuildResult::kBuilt) return kToDone;
  if (SendRequest(controller_, record)) {
    wxLogStatus("%s: message was sent successfully", kTag);
    awaited_request_ = record.GetType();
    return kStay;
  }
  wxLogError("%s: failed to send a request message data over to the harness", kTag);
  RecordError(core::status::kSendFailed);
  return kToDone;
}

int ErrorState::ProcessMessage() {
  static const char* const kTag = "ErrorState::ProcessMessage";
  wxLogStatus("%s: process messages in the error state", kTag);
  const MessageData& response = *controller_->GetLastMessage();
  const auto answers = [&response](int request) { return response.IsResponseTo(request); };
  if (answers(protocol::request::kScreenCapture)) {
    wxLogStatus("%s: received the screen capture", kTag);
    core::Xml2Document image;
    // Only a picture that parsed is kept; an empty one would spoil the
    // error export later.
    if (response.GetXml("image", &image)) {
      const core::RunState run = core::RunState::Load();
      core::Errors::SetScreenshot(run.project_id, run.scenario_id, run.current_iteration, run.retry_count, image);
    }
    return Next();
  }
  if (answers(protocol::request::kRemoveSnapshot)) {
    wxLogStatus("%s: prefetch snapshot should be removed by now", kTag);
    return Next();
  }
  if (answers(protocol::request::kRetry)) {
    wxLogStatus("%s: retry is in progress", kTag);
    return DoRetry();
  }
  static const struct {
    int request;
    const char* text;
  } kDone[] = {
      {protocol::request::kCleanPrefetchFolder, "%s: prefetch folder has been deleted"},
      {protocol::request::kSavePrefetchFolder, "%s: prefetch folder has been saved"},
      {protocol::request::kCheckpoint, "%s: checkpoint completed successfully"},
      {protocol::request::kEnableNetwork, "%s: enable nic completed successfully"},
      {protocol::request::kRestoreSystemConfig, "%s: restore system config"},
      {protocol::request::kDecrypt, "%s: decryption has completed successfully"},
      {protocol::request::kEncrypt, "%s: encryption has completed successfully"},
  };
  for (const auto& entry : kDone) {
    if (answers(entry.request)) {
      wxLogStatus(entry.text, kTag);
      return Next();
    }
  }
  if (answers(protocol::request::kReboot)) return kToReconnect;
  wxLogStatus("%s: unexpected message data was received instead of screen capture", kTag);
  return kToDone;
}

int ErrorState::DoRetry() {
  static const char* const kTag = "ErrorState::DoRetry";
  const core::RunState run = core::RunState::Load();
  const int project_id = run.project_id;
  const int retries = run.retry_count;
  const int error = core::Project::GetErrorNumber(project_id);
  const int max_retries = core::Settings::GetInt("max_retry", project_id);
  wxLogStatus("%s: retry count is %d and max retries is %d", kTag, retries, max_retries);
  // A "retry" row inside the fatal plan would start that plan again for ever.
  if (fatal_) {
    wxLogStatus("%s: no retry from the fatal plan", kTag);
    return kToDone;
  }
  if (const int stopped = EndAsUserStopIfAsked(kTag)) return stopped;
  const std::string batch = platform::ExpandPath("%BENCHMARK_DIR%/Automation/ProcessError.bat");
  if (platform::IsRegularFile(batch)) {
    const int exit_code = controller_->Environment().RunBatchFile(batch);
    wxLogStatus("%s: ProcessError.bat exited with %d exit code", kTag, exit_code);
  }
  CountdownTexts texts;
  texts.title = core::Benchmark::GetValue("benchmark_name");
  texts.message = core::Errors::GetErrorMessage(project_id, run.scenario_id, run.current_iteration, retries);
  // A script whose own message the disk kept out of the errors table (its
  // logger could not reach the run) failed with the harness's text, which
  // names the script and what the system said: that text stands instead.
  if (IsBlank(texts.message)) texts.message = core::Project::GetErrorMessage(project_id);
  const int retry_wait = core::Settings::GetInt("retry_wait", project_id);
  if (error >= 3000 && error <= 3999) {
    texts.seconds = retry_wait / 2;
    const int result = controller_->Environment().ShowFatalErrorDialog(texts);
    if (!controller_->IsCurrent(this)) return kStay;
    if (const int stopped = EndAsUserStopIfAsked(kTag)) return stopped;
    // Confirmed or closed, the script's own message is what the run failed
    // with; the code's text (set on entering this state) only stands in.
    core::Project::SetErrorMessage(project_id, texts.message);
    if (result != kResultContinue) return kToDone;
    return SwitchToFatalPlan();
  }
  if (error < 4000) return SwitchToFatalPlan();
  if (retries >= max_retries) {
    core::Project::SetErrorMessage(project_id, texts.message);
    return SwitchToFatalPlan();
  }
  texts.seconds = retry_wait;
  retry_dialog_shown_ = true;
  const int result = controller_->Environment().ShowRetryDialog(texts);
  retry_dialog_shown_ = false;
  // The dialog ran a nested event loop: a run that ended meanwhile stays so.
  if (!controller_->IsCurrent(this)) return kStay;
  if (const int stopped = EndAsUserStopIfAsked(kTag)) return stopped;
  if (result == kResultContinue) {
    wxLogStatus("%s: this is a script error, retry from last checkpoint", kTag);
    // Read again: the dialog's event loop ran the run meanwhile.
    core::RunState now = core::RunState::Load();
    if (now.last_checkpoint == -1) {
      wxLogWarning("%s: failed to identify measurement to retry", kTag);
      return kToDone;
    }
    wxLogStatus("%s: increment retry count and reset script count", kTag);
    core::Project::SetError(project_id, 0, std::string());
    now.retry_count = retries + 1;
    now.reboot_script_count = now.script_count;
    now.aggregation_id = now.last_checkpoint;
    // An unstored retry count would allow retries for ever.
    if (now.Save({Key::kRetryCount, Key::kRebootScriptCount, Key::kAggregationId}) != 0) {
      wxLogError("%s: failed to store the retry in the database", kTag);
      return SwitchToFatalPlan();
    }
    return kToRunning;
  }
  if (result == kResultCancel) {
    core::RunState cancelled;
    cancelled.last_checkpoint = -1;
    cancelled.Save({Key::kLastCheckpoint});
    wxLogStatus("%s: the user has cancelled retries", kTag);
    core::Project::SetError(project_id, core::status::kCancelled, TableTextOr(core::status::kCancelled, kTag));
  }
  return SwitchToFatalPlan();
}

void ErrorState::Leave() {
  if (retry_dialog_shown_) controller_->Environment().AbortRetryDialog();
}

void ErrorState::Exit() {
  // A retry dialog still up belongs to a decision that no longer counts.
  if (retry_dialog_shown_) controller_->Environment().AbortRetryDialog();
}

}  // namespace controller
