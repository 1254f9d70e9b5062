// How a plan row becomes one request for the Harness. The main plan and the
// error and fatal plans send different sets of request types; where both
// send a type they fill it alike, except where a builder below says so.

#include "controller/run_requests.h"

#include <wx/log.h>
#include <wx/tokenzr.h>

#include "controller/controller_ids.h"
#include <string>
#include <vector>
#include "controller/running_state.h"
#include "controller/state_support.h"
#include "core/database/read_again.h"
#include "core/run_state/run_state.h"
#include "core/tables/aggregation.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "platform/text.h"
#include "protocol/request_types.h"
#include "system/registry_values.h"

namespace controller {

using protocol::MessageData;

namespace {

using Key = core::RunState::Key;

constexpr const char* kScenarioTag = "RunningState::CreateScenarioMessageData";
constexpr double kFixedProgressWeight = 25000.0;

// What a builder reads: the plan row and the run it belongs to.
struct Row {
  IController* controller;
  bool main_plan;
  int id;
  std::string name;
  int type;
  int scenario;
  int project_id;
  const char* tag;
};

// The conditioning pass: the iteration 0 that runs before the measured ones.
bool IsConditioningPass(int project_id) {
  const core::RunState run = core::RunState::Load();
  return core::Settings::GetBool("conditioning_run", project_id) && run.is_iteration && run.current_iteration == 0;
}

wxString ScenarioAbbreviation(const Row& row) { return platform::FromUtf8(core::Scenario::GetAbbr(row.scenario, 0)); }

// The row's name has no request in its plan.
BuildResult Refuse(const Row& row) {
  if (!row.main_plan) {
    wxLogStatus("%s: unhandled message type (MSG ID: %s (%d))", row.tag, platform::FromUtf8(row.name), row.type);
  }
  RecordError(core::status::kInvalidMessageId);
  return BuildResult::kFailed;
}

// A request without variables that every plan sends; the error and fatal
// plans log it.
BuildResult LoggedInErrorPlans(const Row& row, const char* line) {
  if (!row.main_plan) wxLogStatus(line, row.tag);
  return BuildResult::kBuilt;
}

// A request without variables that only the error and fatal plans send.
BuildResult ErrorPlansOnly(const Row& row, const char* line) {
  if (row.main_plan) return Refuse(row);
  wxLogStatus(line, row.tag);
  return BuildResult::kBuilt;
}

// Progress shares: each script of a scenario advances the run's progress by
// its scenario's calibration divided by the number of its scripts, relative
// to the whole run; scenario 0 stands for a fixed weight.
void AddProgressShares(MessageData* record, int project_id) {
  const int passes = core::Settings::GetInt("iteration_count", project_id) +
                     (core::Settings::GetBool("conditioning_run", project_id) ? 1 : 0);
  const std::vector<std::string> abbreviations = core::Project::GetScenarioList(project_id);
  double sum = 0.0;
  for (const std::string& abbreviation : abbreviations) {
    const int id = core::Scenario::GetIdByAbbr(abbreviation);
    if (core::Scenario::GetScriptCount(id) > 0) sum += core::Scenario::GetCalibration(id, 0);
  }
  const double total = passes * sum + kFixedProgressWeight;
  const int fixed_scripts = core::Scenario::GetScriptCount(0);
  // Without scripts of its own the fixed weight advances nothing (rather than
  // sending an infinite share).
  record->SetDouble("scenario_0_progress_delta",
                    fixed_scripts > 0 ? kFixedProgressWeight / total / fixed_scripts : 0.0);
  for (const std::string& abbreviation : abbreviations) {
    const int id = core::Scenario::GetIdByAbbr(abbreviation);
    const int scripts = core::Scenario::GetScriptCount(id);
    if (scripts <= 0) continue;
    record->SetDouble(wxString::Format("scenario_%d_progress_delta", id),
                      core::Scenario::GetCalibration(id, 0) / total / scripts);
  }
}

// The scenario request: the three scenario names travel as RunScenario with
// their section. Only the main plan runs scenarios.
BuildResult BuildScenario(const Row& row, MessageData* record, const char* section) {
  if (!row.main_plan) return Refuse(row);
  record->SetType(protocol::request::kRunScenario);
  core::RunState run = core::RunState::Load();
  run.scenario_id = row.scenario;
  run.Save({Key::kScenarioId});
  row.controller->SetScenarioGroup(core::Scenario::GetAbbr(row.scenario, 0));
  record->SetInt("scenario_id", row.scenario);
  record->SetString("section", platform::FromUtf8(section));
  record->SetInt("scriptcount", run.script_count);
  record->SetInt("totalscripts", core::Settings::GetInt("total_scripts", row.project_id));
  record->SetDouble("projectprogress", run.project_progress);
  record->SetInt("idlemult", core::Settings::GetInt("idle_multiplier", row.project_id));
  AddProgressShares(record, row.project_id);
  record->SetString("wirelessipaddress", wxString());
  if (!sys::WriteComponentValue("POWER_METER_TEST_ENABLED", "0")) {
    wxLogError("%s: Failed to write default power testing parameters", kScenarioTag);
    RecordError(core::status::kRegistryWriteFailed);
    return BuildResult::kFailed;
  }
  if (core::Settings::GetBool("power_test", row.project_id) &&
      !sys::WriteComponentValue(
          "POWER_METER_TEST_ENABLED",
          platform::ToUtf8(wxString::Format("%i", core::Settings::GetInt("power_test", row.project_id))))) {
    wxLogError("%s: Failed to write power testing parameters", kScenarioTag);
    RecordError(core::status::kRegistryWriteFailed);
    return BuildResult::kFailed;
  }
  return BuildResult::kBuilt;
}

// The builders the request table names, one per Builder token.

BuildResult BuildUnsent(const Row& row, MessageData*) { return Refuse(row); }

BuildResult BuildMainPlanOnly(const Row& row, MessageData*) {
  return row.main_plan ? BuildResult::kBuilt : Refuse(row);
}

BuildResult BuildReboot(const Row& row, MessageData* record) {
  core::RunState run;
  if (!ReadRunState(&run)) {
    wxLogError("%s: the run state could not be read before the reboot", row.tag);
    return BuildResult::kNotRead;
  }
  const int count = run.reboot_count < 0 ? 0 : run.reboot_count;
  if (count >= kMaxRebootsPerRun) {
    wxLogError("%s: the run has asked for %d reboots already; no more", row.tag, kMaxRebootsPerRun);
    return BuildResult::kTooManyReboots;
  }
  // Counted, so that it cannot come back for ever; and "resume", so that the
  // start after it is no unexpected reboot. Unstored, the machine is not
  // rebooted: the next start would take the run for one a reboot cut short
  // (2018), where the disk refused it.
  run.reboot_count = count + 1;
  run.status = core::kStatusResume;
  std::string reason;
  int saved = 0;
  // The error and fatal plans leave the script count to resume with alone.
  if (row.main_plan) {
    run.reboot_script_count = run.script_count;
    saved = run.Save({Key::kRebootCount, Key::kStatus, Key::kRebootScriptCount}, &reason);
  } else {
    saved = run.Save({Key::kRebootCount, Key::kStatus}, &reason);
  }
  if (saved != 0) {
    wxLogError("%s: the reboot could not be stored in the database (%s)", row.tag, platform::FromUtf8(reason));
    return BuildResult::kNotStored;
  }
  record->SetBool("noreboot", core::Settings::GetBool("no_reboot", row.project_id));
  record->SetBool("debug", true);
  return BuildResult::kBuilt;
}

BuildResult BuildIdle(const Row& row, MessageData*) { return LoggedInErrorPlans(row, "%s: sending idle message"); }

BuildResult BuildScenarioInitialize(const Row& row, MessageData* record) {
  return BuildScenario(row, record, "initialize");
}

BuildResult BuildScenarioScript(const Row& row, MessageData* record) { return BuildScenario(row, record, "script"); }

BuildResult BuildScenarioVerify(const Row& row, MessageData* record) { return BuildScenario(row, record, "verify"); }

BuildResult BuildScenarioFiles(const Row& row, MessageData* record) {
  record->SetInt("scenario", row.scenario);
  return BuildResult::kBuilt;
}

BuildResult BuildProcessIdleTasks(const Row& row, MessageData* record) {
  if (!row.main_plan) return Refuse(row);
  record->SetLong("preidle", 0);
  record->SetLong("postidle", 0);
  return BuildResult::kBuilt;
}

BuildResult BuildCheckpoint(const Row& row, MessageData*) {
  if (row.main_plan) {
    core::RunState run = core::RunState::Load();
    run.retry_count = 0;
    // A retry restarts after the main plan's last checkpoint.
    run.last_checkpoint = row.id;
    run.Save({Key::kRetryCount, Key::kLastCheckpoint});
    return BuildResult::kBuilt;
  }
  wxLogStatus("%s: enter checkpoint", row.tag);
  wxLogStatus("%s: saving state file", row.tag);
  core::RunState run;
  run.retry_count = 0;
  run.Save({Key::kRetryCount});
  wxLogStatus("%s: saving results file", row.tag);
  return BuildResult::kBuilt;
}

BuildResult BuildScreenCapture(const Row& row, MessageData*) {
  return ErrorPlansOnly(row, "%s: send a message data to get screen capture");
}

BuildResult BuildCleanPrefetchFolder(const Row& row, MessageData* record) {
  if (row.main_plan) {
    record->SetBool("restore", !IsConditioningPass(row.project_id));
    record->SetString("group", ScenarioAbbreviation(row));
    return BuildResult::kBuilt;
  }
  // After a failure the snapshot of the scenario sent last is always put back.
  wxLogStatus("%s: send request to delete prefetch folder", row.tag);
  record->SetBool("restore", true);
  record->SetString("group", platform::FromUtf8(row.controller->GetScenarioGroup()));
  return BuildResult::kBuilt;
}

BuildResult BuildVerifySettings(const Row& row, MessageData* record) {
  if (!row.main_plan) return Refuse(row);
  const wxString resolution = platform::FromUtf8(core::Settings::GetValue("screen_resolution", row.project_id));
  if (resolution.empty()) wxLogWarning("%s: Failed to verify original screen resolution ", row.tag);
  wxArrayString words = wxStringTokenize(resolution, " ");
  record->SetString("originalwidth", words.size() > 0 ? words[0] : wxString());
  record->SetString("originalheight", words.size() > 2 ? words[2] : wxString());
  record->SetBool("nosysinfo", core::Settings::GetBool("no_system_information", row.project_id));
  return BuildResult::kBuilt;
}

BuildResult BuildGetSystemDescription(const Row& row, MessageData* record) {
  if (!row.main_plan) return Refuse(row);
  record->SetBool("nosysinfo", core::Settings::GetBool("no_system_information", row.project_id));
  return BuildResult::kBuilt;
}

BuildResult BuildRestoreSystemConfig(const Row& row, MessageData*) {
  return LoggedInErrorPlans(row, "%s: restore system config ");
}

BuildResult BuildSavePrefetchFolder(const Row& row, MessageData* record) {
  if (!row.main_plan) wxLogStatus("%s: send request to save prefetch folder", row.tag);
  record->SetBool("saveprefetch", IsConditioningPass(row.project_id));
  // The error and fatal plans name the group by the scenario's number.
  if (row.main_plan) {
    record->SetString("group", ScenarioAbbreviation(row));
  } else {
    record->SetInt("group", row.scenario);
  }
  return BuildResult::kBuilt;
}

BuildResult BuildEnableNetwork(const Row& row, MessageData*) { return LoggedInErrorPlans(row, "%s: enable nic "); }

BuildResult BuildIterationBegin(const Row& row, MessageData*) {
  if (!row.main_plan) return Refuse(row);
  core::RunState run = core::RunState::Load();
  run.is_iteration = true;
  run.Save({Key::kIsIteration});
  return BuildResult::kBuilt;
}

BuildResult BuildRemoveSnapshot(const Row& row, MessageData*) {
  return ErrorPlansOnly(row, "%s: send a message data to remove prefetch snapshot");
}

BuildResult BuildRetry(const Row& row, MessageData*) {
  return ErrorPlansOnly(row, "%s: send a message data to do retry");
}

// The builder column of the protocol's request table.
BuildResult BuildForType(const Row& row, MessageData* record) {
  switch (row.type) {
#define VANTREL_BUILD_REQUEST(name, code, plan_name, action, builder) \
  case protocol::request::k##name:                                    \
    return Build##builder(row, record);
    VANTREL_REQUEST_TYPES(VANTREL_BUILD_REQUEST)
#undef VANTREL_BUILD_REQUEST
    default:  // a marker or any other text
      return Refuse(row);
  }
}

}  // namespace

BuildResult BuildRequest(IController* controller, const PlanRequest& request, MessageData* record) {
  Row row;
  row.controller = controller;
  row.main_plan = request.section == PlanSection::kMain;
  row.id = request.row_id;
  // A read the disk refused once would make the row no request at all (an
  // empty name) or another scenario's: read again, as the run's place is.
  const bool read = core::ReadAgainOnce([&row] {
    row.name = core::Aggregation::GetType(row.id);
    row.scenario = core::Aggregation::GetScenarioId(row.id);
    return row.scenario >= 0;
  });
  if (!read) {
    wxLogError("%s: the plan's row %d could not be read from the database", request.tag, row.id);
    return BuildResult::kNotRead;
  }
  row.type = protocol::LookupActionMessageId(row.name);
  row.project_id = CurrentProjectId();
  row.tag = request.tag;
  record->SetType(row.type);
  return BuildForType(row, record);
}

void RecordTooManyReboots() { RecordError(core::status::kUnknownControllerError, "Too many reboots in one run"); }

}  // namespace controller
