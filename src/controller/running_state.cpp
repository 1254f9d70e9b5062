/*
 * Drives the run as a cycle of request and answer. Next() stores the following plan row as the
 * run's place, CreateMessageData() sends that row's request and returns kStay, and the answer
 * comes back through ProcessMessage(), which on plain success calls Next() again. The place is
 * read from the stored run state at each step and not cached here; what the object itself holds is
 * the request awaiting its answer and a failure tolerated while a shutdown may be under way. A
 * place that cannot be read or stored leads to PlaceLost(), so the walk does not go on from a
 * guessed row.
 */
#include "controller/running_state.h"

#include <wx/log.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/controller_ids.h"
#include "controller/plan_sections.h"
#include "controller/run_end_mark.h"
#include "controller/run_requests.h"
#include "controller/state_support.h"
#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/database/read_again.h"
#include "core/run_state/run_state.h"
#include "core/tables/aggregation.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/tables/sysinfo.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "core/xml/xml2_document.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace controller {

using protocol::MessageData;

namespace {

using Key = core::RunState::Key;

// How long a battery run's failed scenario may wait for the machine to go down before the failure
// counts.
constexpr int kShutdownWaitSeconds = 120;
// Compared with a strict "greater than": a status equal to this value is recorded as an error at
// once.
constexpr int kToleranceThreshold = 0x40000000;

// A run goes through the scenarios chosen for it only: a run of some of
// them must not run the others (the program chooses every enabled one).
bool IsChosen(int project_id, int scenario_id) {
  // Scenarios are matched by their exact abbreviation, so an empty list chooses none, and rows
  // that belong to a scenario are then all skipped.
  const std::vector<std::string> chosen = core::Project::GetScenarioList(project_id);
  return std::find(chosen.begin(), chosen.end(), core::Scenario::GetAbbr(scenario_id, 0)) != chosen.end();
}

// The plan's row after `previous` (-1: its first), 0 at its end, -1 when
// the plan could not be read (read again once).
int NextRow(int previous) {
  // A row of 0 is a successful read that means the end; a negative one makes the lambda fail,
  // which leads to the second attempt. Callers must therefore test for below 0 before they test
  // for the end.
  int row = -1;
  const bool read = core::ReadAgainOnce([&row, previous] {
    row = previous == -1 ? core::Aggregation::GetFirstId() : core::Aggregation::GetNextId(previous);
    return row >= 0;
  });
  return read ? row : -1;
}

}  // namespace

RunningState::RunningState(IController* controller) : IState(controller, "Running state", kRunningStateId) {}

// Gives 0 until the first request is built. The request is kept after its answer has come, so this
// names the latest one built, answered or not.
int RunningState::AwaitedRequestType() const { return current_request_ ? current_request_->GetType() : 0; }

void RunningState::Exit() {
  // A time-out armed here means nothing once the run has moved on.
  shutdown_timer_.reset();
}

// Sends nothing for the stored row itself: that row was stored before its request went out, so a
// resumed run goes on with the row after it.
int RunningState::Enter() {
  static const char* const kTag = "RunningState::Enter";
  wxLogStatus("%s: Entering state", kTag);
  core::RunState run;
  if (!ReadRunState(&run)) return PlaceNotRead(kTag);
  const int row = run.aggregation_id;
  // After a reboot inside the error or fatal plan the run comes back here;
  // that plan goes on with the error state's own requests.
  if (row > 0 && SectionOf(row) != PlanSection::kMain) {
    wxLogStatus("%s: resuming the error or fatal plan after row %d", kTag, row);
    return kToError;
  }
  return Next();
}

// Each pass moves the stored place one row on, and the loop repeats only for skipped rows. With
// row 7 stored and row 8 of a disabled scenario, the first pass stores 8 and skips it, the second
// stores 9 and sends its request.
int RunningState::Next() {
  static const char* const kTag = "RunningState::Next";
  for (;;) {
    // A read that fails would point the walk at the plan's first row, or
    // at its end: the run would start again, or end as if done.
    core::RunState run;
    if (!ReadRunState(&run)) return PlaceNotRead(kTag);
    const int candidate = NextRow(run.aggregation_id);
    if (candidate < 0) return PlaceNotRead(kTag);
    // Each durable write costs more than a whole round trip to the Harness:
    // the first-run mark is stored only when it changes.
    if (run.first_run != 0) {
      // Cleared before the test for the plan's end, so a plan without rows also loses the mark.
      run.first_run = 0;
      std::string reason;
      if (run.Save({Key::kFirstRun}, &reason) != 0) return PlaceNotStored(kTag, reason);
    }
    // The end is not stored: the place stays on the last row, and another call would find the end
    // again.
    if (candidate < 1) return kToDone;
    // The place moves before the request is sent. After a reboot or restart in the middle of this
    // row, the run then continues behind it instead of repeating it, which for a reboot row would
    // mean rebooting again.
    run.aggregation_id = candidate;
    // Unstored, the next pass would read the same row again, for ever.
    std::string reason;
    if (run.Save({Key::kAggregationId}, &reason) != 0) return PlaceNotStored(kTag, reason);
    // The project already carries this error, so it is left as it is and only the change of state
    // is needed.
    if (core::Project::GetErrorNumber(run.project_id) == core::status::kUnexpectedReboot) {
      wxLogError("%s: unexpected reboot", kTag);
      return kToError;
    }
    // A run picked up after its stop was cut short takes no further step.
    if (run.status == core::kStatusCanceled) {
      wxLogVerbose("%s: the user has cancelled the run", kTag);
      return kToError;
    }
    // A refused read would skip the row, or run a scenario not chosen.
    bool skipped = false;
    const bool read = core::ReadAgainOnce([&skipped, &run, candidate] {
      const int scenario = core::Aggregation::GetScenarioId(candidate);
      if (scenario < 0) return false;
      // Scenario 0 marks a row that belongs to no scenario; such rows are not subject to the
      // choice and are always sent. The others must be both enabled and chosen.
      skipped = scenario != 0 && (!core::Scenario::IsEnabled(scenario, 0) || !IsChosen(run.project_id, scenario));
      return true;
    });
    if (!read) return PlaceNotRead(kTag);
    // The skipped row is already stored as the place, so the next pass starts behind it.
    if (skipped) continue;
    return CreateMessageData(candidate);
  }
}

// Serves both a newly taken row and, from ProcessTimer(), the row already stored. The request
// object is replaced before building, so from here on an answer to the previous request no longer
// counts unless its type is the same.
int RunningState::CreateMessageData(int row_id) {
  static const char* const kTag = "RunningState::CreateMessageData";
  current_request_ = std::make_unique<MessageData>();
  const BuildResult built = BuildRequest(controller_, {PlanSection::kMain, row_id, kTag}, current_request_.get());
  if (built == BuildResult::kNotRead) return PlaceNotRead(kTag);
  if (built == BuildResult::kNotStored) return PlaceNotStored(kTag, core::DatabaseReason());
  // Only records the cause; the general test below then turns this result, like other failed
  // builds, into kToError.
  if (built == BuildResult::kTooManyReboots) RecordTooManyReboots();
  if (built != BuildResult::kBuilt) {
    wxLogError("%s: failed to create message data", kTag);
    return kToError;
  }
  wxLogVerbose("%s: send message now", kTag);
  if (SendRequest(controller_, *current_request_)) {
    wxLogVerbose("%s: message was sent successfully", kTag);
    return kStay;
  }
  wxLogError("%s: failed to send a request message data over to the harness", kTag);
  RecordError(core::status::kSendFailed);
  return kToError;
}

// Builds and sends the stored row's request again without moving the place, unlike Next(). A place
// of 0 means there is no row to send.
int RunningState::ProcessTimer() {
  core::RunState run;
  if (!ReadRunState(&run)) return PlaceNotRead("RunningState::ProcessTimer");
  const int row = run.aggregation_id;
  if (row == 0) return kToDone;
  return CreateMessageData(row);
}

// The checks run in a fixed order: a cancelled run stops whatever the answer says, then the answer
// must match the awaited request, then it must carry a status. Only a status of 0 reaches the
// switch, which goes by the request sent and not by the answer's own type.
int RunningState::ProcessMessage() {
  static const char* const kTag = "RunningState::ProcessMessage";
  const MessageData& response = *controller_->GetLastMessage();
  if (core::RunState::Load().status == core::kStatusCanceled) {
    wxLogVerbose("%s: the user has cancelled the run", kTag);
    core::Project::SetErrorNumber(CurrentProjectId(), core::status::kCancelled);
    return kToError;
  }
  if (!current_request_ || !response.IsResponseTo(current_request_->GetType())) {
    core::Project::SetErrorNumber(CurrentProjectId(), core::status::kUnexpectedResponse);
    return kToError;
  }
  int status = -1;
  if (!response.GetInt("status", &status)) {
    // Without a status that is wholly a number nothing tells success.
    wxLogError("%s: response (%d) without a numeric status", kTag, response.GetType());
    RecordError(core::status::kInvalidResponse);
    return kToError;
  }
  if (status != 0) return ProcessErrorReply(response, status);
  switch (current_request_->GetType()) {
    case protocol::request::kIdle:  // idle: nothing more to wait for
      return Next();
    case protocol::request::kRunScenario: {
      int script_count = 0;
      response.GetInt("scriptcount", &script_count);
      double progress = 0.0;
      // Progress is for display, so an answer without a readable number counts as 0 and does not
      // fail the run.
      if (!response.GetDouble("projectprogress", &progress)) progress = 0.0;
      core::RunState run;
      // This run state was not read from the store; only the two fields set here are named to
      // Save().
      run.script_count = script_count;
      run.project_progress = progress;
      std::string reason;
      if (run.Save({Key::kScriptCount, Key::kProjectProgress}, &reason) != 0) return PlaceNotStored(kTag, reason);
      return Next();
    }
    case protocol::request::kEncrypt:
      wxLogVerbose("%s: encryption has completed successfully", kTag);
      return Next();
    case protocol::request::kGetSystemDescription:
      return CheckSystemInformation(response);
    // Next() is not called here: the stored place stays on the reboot row, and the walk goes on
    // behind it when this state is entered again.
    case protocol::request::kReboot:
      return kToReconnect;
    case protocol::request::kIterationEnd:
    {
      std::string reason;
      // Must come before Next(), which reads the place that this call may move back to the start
      // of the iteration.
      if (!IterationLoop(&reason)) return PlaceNotStored(kTag, reason);
      return Next();
    }
    case protocol::record::kBattery:
      return BatteryDecision();
    // For these requests the zero status is the whole answer, and nothing from it is stored.
    case protocol::request::kSetUiMode:
    case protocol::request::kCheckSecurity:
    case protocol::request::kDecrypt:
    case protocol::request::kProcessIdleTasks:
    case protocol::request::kCheckpoint:
    case protocol::request::kCleanPrefetchFolder:
    case protocol::request::kVerifySettings:
    case protocol::request::kRunSystemConfig:
    case protocol::request::kRestoreSystemConfig:
    case protocol::request::kSavePrefetchFolder:
    case protocol::request::kDisableNetwork:
    case protocol::request::kEnableNetwork:
    case protocol::request::kIterationBegin:
      return Next();
    // A request type without a case ends in an error even when its answer reports success, so a
    // new type in the plan needs its own case above.
    default:
      RecordError(core::status::kInvalidResponse);
      return kToError;
  }
}

// Records the reported failure on the project and leaves for the error state, except for a
// scenario of a battery run that may have failed because the machine is shutting down.
int RunningState::ProcessErrorReply(const MessageData& response, int status) {
  static const char* const kTag = "RunningState::ProcessMessage";
  const int project_id = CurrentProjectId();
  wxString message;
  response.GetString("errormessage", &message);
  wxLogStatus("%s: error msgtype: %d status: %d err_message: %s", kTag, response.GetType(), status, message);
  if (response.IsResponseTo(protocol::request::kRunScenario)) {
    wxString name;
    response.GetString("name", &name);
    const core::RunState run = core::RunState::Load();
    const wxString error_text = wxString::Format(
        "ERROR: %s, Version: %s, Project: %s, Scenario: %s, Iteration: %d, Retry: %d",
        platform::FromUtf8(core::Benchmark::GetValue("benchmark_name")),
        platform::FromUtf8(core::Benchmark::GetValue("version")),
        platform::FromUtf8(core::Project::GetName(project_id)), name, run.current_iteration, run.retry_count);
    // All four conditions must hold. A status of 0x40000001 in a battery run not yet given a
    // result is tolerated for now; the same status in an ordinary run is an error at once.
    if (status > kToleranceThreshold && core::Settings::GetBool("battery_run", project_id) &&
        run.status == core::kStatusUnknown && core::Project::IsBatteryTest(project_id)) {
      wxLogStatus("Translating error code (%d) to success due to possible shutdown", status);
      wxLogStatus("Waiting %d seconds for system shutdown", kShutdownWaitSeconds);
      // Kept in memory only, with nothing recorded on the project: if the machine does go down,
      // the failure goes with the process.
      tolerated_status_ = status;
      shutdown_timer_ = controller_->Environment().CreateTimer(controller_, kShutdownTimerId);
      shutdown_timer_->Start(kShutdownWaitSeconds * 1000);
      return kStay;
    }
    wxLogStatus("%s", error_text);
  }
  wxLogStatus("%s: %s (%d)", kTag, message, status);
  core::Project::SetError(project_id, status, platform::ToUtf8(message));
  return kToError;
}

// Only records the error and gives no state to go to, so the caller has to move the run on.
void RunningState::RecordShutdownTimeout() {
  shutdown_timer_.reset();
  // The failure that was tolerated stands once the machine stayed up.
  RecordError(tolerated_status_ != 0 ? tolerated_status_ : core::status::kUnknownControllerError);
}

int RunningState::CheckSystemInformation(const MessageData& response) {
  static const char* const kTag = "RunningState::ProcessMessage";
  const int project_id = CurrentProjectId();
  wxLogVerbose("%s: received system information", kTag);
  core::Xml2Document document;
  response.GetXml("doc", &document);
  const std::string language = core::Language::GetLanguage();
  // Comes before the insert, so that the description is stored in its translated form, along with
  // the language it came in.
  core::Sysinfo::TranslateDocument(document, language, core::Language::kEnglish);
  core::Sysinfo::Insert(project_id, document, language);
  // A resolution already set is kept; an empty one is filled from the screen, for example as "1920
  // x 1080".
  if (core::Settings::GetValue("screen_resolution", project_id).empty()) {
    int width = 0;
    int height = 0;
    controller_->Environment().GetScreenSize(&width, &height);
    core::Settings::SetValue("screen_resolution", platform::ToUtf8(wxString::Format("%d x %d", width, height)),
                             project_id);
  }
  // Any one of these three settings turns the check off, and the description is then not tested at
  // all.
  if (!core::Settings::GetBool("no_system_information", project_id) &&
      !core::Settings::GetBool("no_reboot", project_id) && !core::Settings::GetBool("no_auto_config", project_id) &&
      !controller_->Environment().HasValidMinimumSystemInformation(document)) {
    // Stored before the prompt is shown, so the mark remains when the user chooses to continue.
    core::Settings::SetBool("sysinfo_valid", false, project_id);
    CountdownTexts texts;
    texts.title = "System Information Not Valid\n";
    texts.message =
        "Error reading system configuration information. Changing your system language may resolve this issue. If "
        "you choose to proceed, your results will be marked as invalid for submission.";
    texts.seconds = 180;
    const int result = controller_->Environment().ShowSystemInformationPrompt(texts);
    // The prompt runs a nested event loop: the run may have moved on.
    if (!controller_->IsCurrent(this)) return kStay;
    if (result != kResultContinue) {
      RecordError(core::status::kMinimumSystemInformation);
      return kToError;
    }
  }
  return Next();
}

// Decides at the end of an iteration. With iteration_count 3, a current iteration of 0, 1 or 2
// goes back for another and becomes 1, 2 or 3; at 3 the iterations are over.
bool RunningState::IterationLoop(std::string* reason) {
  // Unread, the iterations would start again from the first.
  core::RunState run;
  int iterations = -1;
  // Both values are read within one attempt, so a second attempt renews both. A negative count is
  // taken as a failed read.
  const bool read = core::ReadAgainOnce([&run, &iterations] {
    if (!core::RunState::Read(&run)) return false;
    iterations = core::Settings::GetInt("iteration_count", run.project_id);
    return iterations >= 0;
  });
  if (!read) {
    *reason = "the run's iteration could not be read (" + core::DatabaseReason() + ")";
    return false;
  }
  if (run.current_iteration < iterations) {
    // Next() then takes the row after this one. Place and count go into one Save(): a place moved
    // back without the higher count would run one iteration too many.
    run.aggregation_id = core::Aggregation::GetIterationBegin();
    run.current_iteration += 1;
    return run.Save({Key::kAggregationId, Key::kCurrentIteration}, reason) == 0;
  }
  // The place is left alone here, so Next() goes on with the row behind the iteration's end.
  run.is_iteration = false;
  run.last_checkpoint = -1;
  return run.Save({Key::kIsIteration, Key::kLastCheckpoint}, reason) == 0;
}

int RunningState::PlaceNotStored(const char* tag, const std::string& reason) {
  return PlaceLost(tag, "Failed to store the run's place in the database: " + reason);
}

int RunningState::PlaceNotRead(const char* tag) {
  return PlaceLost(tag, "Failed to read the run's place from the database: " + core::DatabaseReason());
}

// Common end of both failures above, which differ only in their text. SetError() returns 0 when
// the error was stored, and only then is the error state chosen, since that state has to find the
// failure on the project.
int RunningState::PlaceLost(const char* tag, const std::string& text) {
  wxLogError("%s: %s", tag, wxString::FromUTF8(text));
  // The fatal plan ends the run when the failure can be recorded; when not
  // even that can, the run ends here, its failure noted beside the
  // database for the end's store to record.
  const int project_id = CurrentProjectId();
  const int code = core::status::kUnknownControllerError;
  if (core::Project::SetError(project_id, code, text) == 0) return kToError;
  if (!WriteRunEndMark({project_id, code, text})) wxLogError("%s: the failure could not be noted either", tag);
  return kToDone;
}

// Without a conditioning run the battery state follows at once. With one, it has to wait for a
// real iteration: at current iteration 0 the plan goes on, at 1 or above within the iterations the
// battery state is entered.
int RunningState::BatteryDecision() {
  static const char* const kTag = "RunningState::ProcessMessage";
  wxLogVerbose("%s: determine whether to transition the controller to the battery state", kTag);
  if (!core::Settings::GetBool("conditioning_run", CurrentProjectId())) {
    wxLogStatus("%s: transitioning to battery state", kTag);
    return kToBattery;
  }
  const core::RunState run = core::RunState::Load();
  if (run.is_iteration && run.current_iteration > 0) {
    wxLogStatus("%s: completed system conditioning, transition the controller to the battery state", kTag);
    return kToBattery;
  }
  wxLogStatus("%s: do system conditioning before transtioning to the battery state", kTag);
  return Next();
}

}  // namespace controller
