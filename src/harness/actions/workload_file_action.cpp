/*
 * Provides the common steps of a workload-file action: the constructor starts the status dots,
 * ReadRequest stores the scenario id, and BeginWork looks up and reports the scenario's name.
 * IsScenarioKnown relies on both values, so it belongs after ReadRequest and BeginWork.
 */
#include "harness/actions/workload_file_action.h"

#include <wx/log.h>

#include "core/tables/scenario.h"
#include "core/translation/language.h"
#include "platform/text.h"

namespace harness {

WorkloadFileAction::WorkloadFileAction(wxEvtHandler* handler, int completion_id, int action_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = action_id;
  CreateStatusTimer();
  SetDotsBaseText(Translated("Integrity check"));
  StartStatusDots(kDotsFirstDelayMs);
}

void WorkloadFileAction::ReadRequest(const protocol::MessageData& request) {
  // A missing value leaves -1; a malformed one gives its leading number
  // (0 when none), as every integer of a request does.
  request.GetInt("scenario", &scenario_id_);
}

void WorkloadFileAction::BeginWork(const char* tag) {
  wxLogStatus("%s: Running action", tag);
  SetInputBlocked(true);
  scenario_name_ = core::Scenario::GetName(scenario_id_, 0);
  SendScenario(platform::FromUtf8(scenario_name_));
}

bool WorkloadFileAction::IsScenarioKnown() const {
  if (scenario_id_ <= 0) return false;
  // Either text proves the row exists, so a scenario with an abbreviation but no name still
  // counts. Ids of 0 and below, including the -1 of a request without one, never reach the table.
  return !scenario_name_.empty() || !core::Scenario::GetAbbr(scenario_id_, 0).empty();
}

wxString WorkloadFileAction::Translated(const char* english) {
  return platform::FromUtf8(
      core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage()));
}

}  // namespace harness
