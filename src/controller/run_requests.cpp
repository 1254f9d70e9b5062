// How the running state turns one plan row into one request for the Harness.

#include <wx/log.h>
#include <wx/tokenzr.h>

#include "controller/controller_ids.h"
#include "controller/running_state.h"
#include "controller/state_support.h"
#include "core/tables/aggregation.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "core/texts/message_codes.h"
#include "platform/text.h"
#include "protocol/request_types.h"
#include "system/registry_values.h"

namespace controller {

using protocol::MessageData;

namespace {

constexpr const char* kBuildTag = "RunningState::CreateMessageData";
constexpr const char* kScenarioTag = "RunningState::CreateScenarioMessageData";
constexpr double kFixedProgressWeight = 25000.0;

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
  record->SetDouble("scenario_0_progress_delta", fixed_scripts > 0 ? kFixedProgressWeight / total / fixed_scripts : 0.0);
  for (const std::string& abbreviation : abbreviations) {
    const int id = core::Scenario::GetIdByAbbr(abbreviation);
    const int scripts = core::Scenario::GetScriptCount(id);
    if (scripts <= 0) continue;
    record->SetDouble(wxString::Format("scenario_%d_progress_delta", id),
                      core::Scenario::GetCalibration(id, 0) / total / scripts);
  }
}

}  // namespace

int RunningState::CreateMessageData(int row_id) {
  current_request_.reset();
  const std::string action_name = core::Aggregation::GetType(row_id);
  current_request_ = std::make_unique<MessageData>();
  if (!CreateMessageData(action_name, current_request_.get())) {
    wxLogError("%s: failed to create message data", kBuildTag);
    return kToError;
  }
  wxLogVerbose("%s: send message now", kBuildTag);
  if (SendRequest(controller_, *current_request_)) {
    wxLogVerbose("%s: message was sent successfully", kBuildTag);
    return kStay;
  }
  wxLogError("%s: failed to send a request message data over to the harness", kBuildTag);
  RecordError(core::status::kSendFailed);
  return kToError;
}

bool RunningState::CreateMessageData(const std::string& action_name, MessageData* record) {
  const int project_id = CurrentProjectId();
  const int request = protocol::LookupActionMessageId(action_name);
  const int row = core::State::GetInt("aggregation_id");
  const int scenario = core::Aggregation::GetScenarioId(row);
  const bool conditioning = IsConditioningPass();
  switch (request) {
    case protocol::request::kReboot:
      if (!CountRebootRequest()) {
        wxLogError("%s: the run has asked for %d reboots already; no more", kBuildTag, kMaxRebootsPerRun);
        RecordError(core::status::kUnknownControllerError, "Too many reboots in one run");
        return false;
      }
      core::State::SetStatus(core::kStatusResume);
      core::State::SetInt("reboot_script_count", core::State::GetInt("script_count"));
      record->SetType(request);
      record->SetBool("noreboot", core::Settings::GetBool("no_reboot", project_id));
      record->SetBool("debug", true);
      return true;
    case protocol::request::kIdle:
      // The idle request itself; a record without a type would never be
      // answered.
      record->SetType(request);
      return true;
    case protocol::request::kScenarioInitialize:
      return CreateScenarioMessageData(record, row, project_id, "initialize");
    case protocol::request::kScenarioScript:
      return CreateScenarioMessageData(record, row, project_id, "script");
    case protocol::request::kScenarioVerify:
      return CreateScenarioMessageData(record, row, project_id, "verify");
    case protocol::request::kCheckSecurity:
    case protocol::request::kDecrypt:
    case protocol::request::kEncrypt:
      record->SetType(request);
      record->SetInt("scenario", scenario);
      return true;
    case protocol::request::kProcessIdleTasks:
      record->SetType(request);
      record->SetLong("preidle", 0);
      record->SetLong("postidle", 0);
      return true;
    case protocol::request::kCheckpoint:
      record->SetType(request);
      core::State::SetInt("retry_count", 0);
      core::State::SetInt("last_checkpoint", row);
      return true;
    case protocol::request::kCleanPrefetchFolder:
      record->SetType(request);
      record->SetBool("restore", !conditioning);
      record->SetString("group", platform::FromUtf8(core::Scenario::GetAbbr(scenario, 0)));
      return true;
    case protocol::request::kVerifySettings: {
      record->SetType(request);
      const wxString resolution = platform::FromUtf8(core::Settings::GetValue("screen_resolution", project_id));
      if (resolution.empty()) wxLogWarning("%s: Failed to verify original screen resolution ", kBuildTag);
      wxArrayString words = wxStringTokenize(resolution, " ");
      record->SetString("originalwidth", words.size() > 0 ? words[0] : wxString());
      record->SetString("originalheight", words.size() > 2 ? words[2] : wxString());
      record->SetBool("nosysinfo", core::Settings::GetBool("no_system_information", project_id));
      return true;
    }
    case protocol::request::kGetSystemDescription:
      record->SetType(request);
      record->SetBool("nosysinfo", core::Settings::GetBool("no_system_information", project_id));
      return true;
    case protocol::request::kSavePrefetchFolder:
      record->SetType(request);
      record->SetBool("saveprefetch", conditioning);
      record->SetString("group", platform::FromUtf8(core::Scenario::GetAbbr(scenario, 0)));
      return true;
    case protocol::request::kIterationBegin:
      record->SetType(request);
      core::State::SetInt("is_iteration", 1);
      return true;
    case protocol::request::kSetUiMode:
    case protocol::request::kRunSystemConfig:
    case protocol::request::kRestoreSystemConfig:
    case protocol::request::kDisableNetwork:
    case protocol::request::kEnableNetwork:
    case protocol::request::kIterationEnd:
    case protocol::record::kBattery:
      record->SetType(request);
      return true;
    default:
      RecordError(core::status::kInvalidMessageId);
      return false;
  }
}

bool RunningState::CreateScenarioMessageData(MessageData* record, int row_id, int project_id,
                                             const std::string& section) {
  const int scenario = core::Aggregation::GetScenarioId(row_id);
  const std::string abbreviation = core::Scenario::GetAbbr(scenario, 0);
  record->SetType(protocol::request::kRunScenario);
  core::State::SetInt("scenario_id", scenario);
  controller_->SetScenarioGroup(abbreviation);
  record->SetInt("scenario_id", scenario);
  record->SetString("section", platform::FromUtf8(section));
  record->SetInt("scriptcount", core::State::GetInt("script_count"));
  record->SetInt("totalscripts", core::Settings::GetInt("total_scripts", project_id));
  record->SetDouble("projectprogress", core::State::GetDouble("project_progress"));
  record->SetInt("idlemult", core::Settings::GetInt("idle_multiplier", project_id));
  AddProgressShares(record, project_id);
  record->SetString("wirelessipaddress", wxString());
  if (!sys::WriteComponentValue("POWER_METER_TEST_ENABLED", "0")) {
    wxLogError("%s: Failed to write default power testing parameters", kScenarioTag);
    RecordError(core::status::kRegistryWriteFailed);
    return false;
  }
  if (core::Settings::GetBool("power_test", project_id) &&
      !sys::WriteComponentValue("POWER_METER_TEST_ENABLED",
                                   platform::ToUtf8(wxString::Format("%i", core::Settings::GetInt("power_test", project_id))))) {
    wxLogError("%s: Failed to write power testing parameters", kScenarioTag);
    RecordError(core::status::kRegistryWriteFailed);
    return false;
  }
  return true;
}

}  // namespace controller
