/*
 * Runs a section's scripts as child processes and moves from one to the next on events, not in a
 * loop. DoWork sets up the measuring libraries, arms the time-out and calls Launch; a script's end
 * is queued as a wxProcessEvent, and OnProcessExit then halts, starts a pause or calls Continue,
 * which launches further scripts or completes. The running processes are owned by foreground_ and
 * background_, keyed by process id, and cursor_ remembers where the next Launch resumes. Success,
 * failure, time-out and halt all end in NotifyDone, where completed_ lets only the first one
 * through. ReadRequest has to come before DoWork, which uses the ids it stores.
 */
#include "harness/actions/action_run_scenario.h"

#include <wx/log.h>

#include <climits>
#include <cstdlib>

#include "core/run_state/run_state.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "harness/actions/script_command.h"
#include "harness/actions/script_failure.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/thread_checks.h"

namespace harness {
namespace {

namespace status = core::status;

// A wait in system milliseconds as a scaled timer interval, never below 1.
int TimerInterval(double system_ms) {
  // Written as a negation so that NaN takes this branch too, along with zero and negative waits.
  if (!(system_ms > 0)) return 1;
  // Capped before the cast, because converting a double beyond the range of int is undefined.
  // Fractions are dropped: 2500.9 becomes 2500 before scaling.
  int ms = system_ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(system_ms);
  int real = platform::ScaledMilliseconds(ms);
  return real > 0 ? real : 1;
}

}  // namespace

// Process events are queued with id 0 and matched by wxID_ANY; the two timers share this object as
// owner and are told apart by their ids.
wxBEGIN_EVENT_TABLE(ActionRunScenario, ActionNormal) EVT_END_PROCESS(wxID_ANY, ActionRunScenario::OnProcessExit)
    EVT_TIMER(ActionRunScenario::kScenarioTimeoutTimerId, ActionRunScenario::OnScenarioTimeout)
        EVT_TIMER(ActionRunScenario::kPauseTimerId, ActionRunScenario::OnPauseTimer) wxEND_EVENT_TABLE()

            ActionRunScenario::ActionRunScenario(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id), scenario_timer_(this, kScenarioTimeoutTimerId) {
  action_id_ = kActionId;
}

ActionRunScenario::~ActionRunScenario() {
  scenario_timer_.Stop();
  if (pause_timer_) pause_timer_->Stop();
  // A script still running would outlive its run: it ends here, with
  // everything it started, and its end no longer reaches this object.
  for (ScriptMap* scripts : {&foreground_, &background_}) {
    for (auto& entry : *scripts) {
      if (!entry.second.process) continue;
      entry.second.process->Detach();
      entry.second.process->Kill();
    }
  }
  power_meter_.EndMeasurement();
}

void ActionRunScenario::ReadRequest(const protocol::MessageData& request) {
  request.GetInt("scenario_id", &scenario_id_);
  wxString section;
  // A missing or empty section leaves kDefaultSection in place.
  if (request.GetString("section", &section) && !section.empty()) section_ = platform::ToUtf8(section);
  // The count and the progress are running totals: they start from the caller's values, grow with
  // each script and pause, and go back in the response. A request with 4 that starts two scripts
  // and one pause answers 7.
  request.GetInt("scriptcount", &script_count_);
  request.GetDouble("projectprogress", &project_progress_);
  // The key contains the scenario id, so scenario_id must be read first: id 7 reads
  // "scenario_7_progress_delta".
  request.GetDouble(wxString::Format("scenario_%d_progress_delta", scenario_id_), &progress_delta_);
  request.GetDouble("idlemult", &idle_multiplier_);
  wxString address;
  if (request.GetString("wirelessipaddress", &address)) wireless_ip_address_ = platform::ToUtf8(address);
}

void ActionRunScenario::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetString("name", platform::FromUtf8(core::Scenario::GetName(scenario_id_, 0)));
  response->SetLong("scriptcount", script_count_);
  response->SetDouble("projectprogress", project_progress_);
}

void ActionRunScenario::Run() { DoWork(); }

void ActionRunScenario::DoWork() {
  static const char* const kTag = "ActionRunScenario::DoWork";
  wxLogStatus("%s: Running action", kTag);
  if (!logger_.IsLoaded()) return FailAndComplete(status::kLoggerNotLoaded);
  if (!power_meter_.IsLoaded()) return FailAndComplete(status::kMeterNotLoaded);

  const core::RunState run = core::RunState::Load();
  const int project_id = run.project_id;
  // The run state's scenario id goes to the two libraries only; scripts, time-out and calibration
  // are looked up by the request's scenario_id_.
  const int run_scenario_id = run.scenario_id;
  const int iteration = run.current_iteration;
  const int retry_count = run.retry_count;
  const std::string meter_library = core::Settings::GetValue("power_meter_library", project_id);

  if (!logger_.Config(kDatabasePath, project_id, run_scenario_id, iteration, retry_count)) {
    return FailAndComplete(status::kLoggerNotConfigured);
  }
  if (!power_meter_.Config(kDatabasePath, meter_library, project_id, run_scenario_id, iteration, retry_count)) {
    return FailAndComplete(status::kMeterNotConfigured);
  }

  double multiplier = 1.0;
  const std::string multiplier_text = platform::env::BenchmarkTimeoutMult();
  if (!multiplier_text.empty()) multiplier = platform::ParseLeadingReal(multiplier_text);
  // The table's seconds become milliseconds in long long, so a large value does not overflow int,
  // and are then multiplied: 600 with a multiplier of 1.5 gives 900000 ms. A result of 0 does not
  // switch the limit off, since TimerInterval turns it into 1.
  const double timeout_ms =
      static_cast<double>(static_cast<long long>(core::Scenario::GetTimeout(scenario_id_, 0)) * 1000) * multiplier;
  scenario_timer_.StartOnce(TimerInterval(static_cast<double>(static_cast<long long>(timeout_ms))));

  SendProgress(static_cast<int>(project_progress_ * 1000));
  SendScenario(platform::FromUtf8(core::Scenario::GetName(scenario_id_, 0)));

  wxLogStatus("%s: Starting Scenario Stopwatch", kTag);
  // Started before the first launch, so the time spent starting scripts counts towards the
  // calibrated time.
  stopwatch_.Start();

  const int launched = Launch(true);
  // Launch may have started background or concurrent scripts before it failed, so they are killed
  // before the completion. With a positive count nothing more happens here: the process events
  // carry on.
  if (launched == -1) {
    FailLaunch();
    KillAll();
    NotifyDone();
  } else if (launched == 0) {
    wxLogError("%s: Scenario file does not appear to contain any scripts", kTag);
    SetStatus(status::kOk);
    NotifyDone();
  }
}

void ActionRunScenario::FailAndComplete(int code) {
  Fail(code);
  NotifyDone();
}

void ActionRunScenario::FailLaunch() {
  const core::ErrorMessageTable table;
  std::string text = table.GetText(status::kScriptLaunchFailed);
  // Empty when the script lookup itself failed, as no script had been picked yet; the table's text
  // then stands alone.
  if (!launch_failure_.empty()) text += " " + launch_failure_;
  Fail(status::kScriptLaunchFailed, platform::FromUtf8(text));
}

int ActionRunScenario::Launch(bool first) {
  static const char* const kTag = "ActionRunScenario::Launch";
  int id = first ? core::Scenario::GetFirstScriptId(scenario_id_, section_)
                 : core::Scenario::GetNextScriptId(cursor_, scenario_id_, section_);
  if (first) cursor_ = id;
  int launched = 0;
  while (id != 0) {
    // Scripts started earlier in this call are still running at this point; killing them is left
    // to the caller, as with the failed start below.
    if (id == -1) return -1;
    const std::string name = core::Scenario::GetScriptName(id);
    const bool background = core::Scenario::IsScriptBackground(id);
    const bool concurrent = core::Scenario::IsScriptConcurrent(id);
    std::vector<std::string> argv;
    platform::Status s = BuildScriptCommand(core::Scenario::GetScriptExecutable(id), wireless_ip_address_, &argv);
    // The exit callback only queues an event, so even a script that ends at once is entered in its
    // map before OnProcessExit looks for its process id.
    auto process = std::make_unique<platform::ChildProcess>();
    if (s.ok()) {
      // A workload ends with everything it started, also when it ends by itself.
      s = process->Start(
          argv, std::string(),
          [this](int pid, int exit_status) { wxQueueEvent(this, new wxProcessEvent(0, pid, exit_status)); },
          platform::ChildProcess::Leftovers::kEnd, platform::ChildProcess::ErrorTail::kKeep);
    }
    if (!s.ok()) {
      wxLogError("%s: Failed to launch script %s", kTag, platform::FromUtf8(name));
      wxLogError("%s: %s", kTag, platform::FromUtf8(s.message()));
      launch_failure_ = name + ": " + s.message();
      return -1;
    }
    ++launched;
    ++script_count_;
    project_progress_ += progress_delta_;
    // Taken before the process is moved into the map, which leaves this pointer null.
    const int pid = process->pid();
    if (background) {
      background_[pid] = Script{id, std::move(process)};
    } else {
      SendStatusMessage(platform::FromUtf8(name));
      foreground_[pid] = Script{id, std::move(process)};
    }
    cursor_ = id;
    // A plain foreground script closes the batch. With A background, B concurrent, C plain and D
    // after them, this call starts A, B and C and returns 3; D waits until B and C have both
    // ended, but not for A.
    if (!background && !concurrent) return launched;
    id = core::Scenario::GetNextScriptId(id, scenario_id_, section_);
  }
  return launched;
}

void ActionRunScenario::OnProcessExit(wxProcessEvent& event) {
  VANTREL_ASSERT_GUI_THREAD();
  static const char* const kTag = "ActionRunScenario::OnProcessExit";
  // An end that was already on its way when the scenario stopped.
  if (IsOver()) return;
  const int pid = event.GetPid();
  ScriptMap* scripts = foreground_.count(pid) != 0   ? &foreground_
                       : background_.count(pid) != 0 ? &background_
                                                     : nullptr;
  // The placeholder's key is refused as well, or an event with id -1 could be taken for the end of
  // the pause.
  if (scripts == nullptr || pid == kPausePlaceholderKey) {
    Fail(status::kUnknownScript, wxString::Format("Unknown script process id %d", pid));
    Halt();
    return;
  }
  const int calibration = core::Scenario::GetCalibration(scenario_id_, 0);
  // The id and the error text are copied out first, because the erase destroys the process object.
  const int script_id = (*scripts)[pid].script_id;
  const std::string errors = (*scripts)[pid].process->ErrorTailText();
  scripts->erase(pid);

  const int exit_code = event.GetExitCode();
  if (exit_code == -1) {
    SetStatus(status::kScriptExitedUnexpectedly);
    Halt();
    return;
  }
  // The script's exit code itself becomes the request's status; the text is added only when
  // ScriptFailureText has one.
  if (exit_code != 0) {
    const std::string text =
        ScriptFailureText(core::Scenario::GetScriptName(script_id),
                          ScriptFileName(core::Scenario::GetScriptExecutable(script_id)), exit_code, errors);
    if (text.empty()) {
      SetStatus(exit_code);
    } else {
      wxLogError("%s: %s", kTag, platform::FromUtf8(text));
      Fail(exit_code, platform::FromUtf8(text));
    }
    Halt();
    return;
  }
  SendProgress(static_cast<int>(project_progress_ * 1000));
  // A negative calibration means the scenario is not padded.
  if (calibration < 0) return Continue();
  const long elapsed = stopwatch_.Time();
  // With a calibration of 60000, a multiplier of 0.5 and 20000 elapsed, 30000 - 20000 leaves a
  // pause of 10000 ms. This is worked out after each clean end, background scripts included.
  const long idle = static_cast<long>(calibration * idle_multiplier_ - elapsed);
  wxLogVerbose("%s: Cal: %ld", kTag, static_cast<long>(calibration));
  wxLogVerbose("%s: Ta: %ld", kTag, elapsed);
  wxLogVerbose("%s: Ti: %ld", kTag, idle);
  if (idle < 1) return Continue();
  StartPause(idle);
}

void ActionRunScenario::StartPause(long idle_ms) {
  SendStatusMessage(wxString::Format("Pause %ld sec", idle_ms / 1000));
  ++script_count_;
  project_progress_ += progress_delta_;
  // Another script can end during a pause. The new timer, set to the time still left, then
  // replaces the old one, and the placeholder keeps its single key.
  if (pause_timer_) pause_timer_->Stop();
  pause_timer_ = std::make_unique<wxTimer>(this, kPauseTimerId);
  // Nothing else starts while the placeholder stands in the foreground.
  foreground_[kPausePlaceholderKey] = Script{0, std::make_unique<platform::ChildProcess>()};
  pause_timer_->StartOnce(TimerInterval(static_cast<double>(idle_ms)));
  SetInputBlocked(true);
}

void ActionRunScenario::OnPauseTimer(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  if (IsOver()) return;
  SetInputBlocked(false);
  // Must go before Continue, which launches only when the foreground is empty.
  foreground_.erase(kPausePlaceholderKey);
  Continue();
}

void ActionRunScenario::Continue() {
  // Background scripts do not hold up the next launch. When nothing is left to launch this returns
  // 0, and the test below decides whether the request is done or still waits for background
  // scripts.
  if (foreground_.empty() && Launch(false) == -1) {
    FailLaunch();
    Halt();
    return;
  }
  const bool pausing = pause_timer_ && pause_timer_->IsRunning();
  if (!pausing && foreground_.empty() && background_.empty()) {
    SetStatus(status::kOk);
    stopwatch_.Pause();
    NotifyDone();
  }
}

void ActionRunScenario::OnScenarioTimeout(wxTimerEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  if (IsOver()) return;
  // The failure is recorded before Halt, because Halt completes the request.
  Fail(status::kScenarioTimeout);
  Halt();
}

void ActionRunScenario::Halt() {
  // Read before the base halt, since IsOver is also true for a halted action and the completion
  // below would then be skipped.
  const bool was_over = IsOver();
  ActionNormal::Halt();
  if (pause_timer_) pause_timer_->Stop();
  KillAll();
  if (!was_over) NotifyDone();
  // A script killed between the start and the end of its measurement left
  // the meter running: it ends with the scripts, before the next request.
  power_meter_.EndMeasurement();
}

void ActionRunScenario::NotifyDone() {
  scenario_timer_.Stop();
  if (completed_) return;
  // Set before the base call, so that a nested call returns above instead of completing twice.
  completed_ = true;
  ActionNormal::NotifyDone();
}

int ActionRunScenario::KillAll() {
  static const char* const kTag = "ActionRunScenario::KillAll";
  int failures = 0;
  struct Kind {
    ScriptMap* scripts;
    const char* warning;
  } kinds[] = {{&foreground_, "%s: Failed to kill foreground script %s [%d]"},
               {&background_, "%s: Failed to kill background script %s [%d]"}};
  for (const Kind& kind : kinds) {
    for (auto& entry : *kind.scripts) {
      platform::ChildProcess* process = entry.second.process.get();
      if (process == nullptr || process->pid() <= 0) continue;  // the pause's placeholder
      const std::string name = core::Scenario::GetScriptName(entry.second.script_id);
      // Detached first, so that the kill is not reported back as a script that ended badly.
      process->Detach();
      if (!process->Kill().ok()) {
        wxLogWarning(kind.warning, kTag, platform::FromUtf8(name), process->pid());
        ++failures;
      }
    }
    // Entries whose kill failed are dropped too; only the returned count and the warning tell of
    // them.
    kind.scripts->clear();
  }
  return failures;
}

}  // namespace harness
