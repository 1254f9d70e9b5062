#include "controller/done_states.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_report.h"
#include "controller/state_support.h"
#include "core/run_state/run_state.h"
#include "core/scores/score_computation.h"
#include "core/tables/project.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "core/validation/validate_project.h"

namespace controller {
namespace {

// The owner learns of the end on a later pass of its event loop, after
// everything the state writes is in the database; the channel closes last.
void EndRun(IController* controller, int result) {
  if (controller->GetOwner() != nullptr) wxQueueEvent(controller->GetOwner(), new ControllerDoneEvent(result));
  if (controller->GetChannel() != nullptr) controller->GetChannel()->Disconnect();
}

// A score that could not be computed fails the run, unless it failed
// already: the first failure is the one the user sees.
void CheckScore(int project_id, double score, int* error, const core::ErrorMessageTable& texts) {
  if (*error != 0 || score > 0) return;
  core::Project::SetError(project_id, core::status::kScoreFailed, texts.GetText(core::status::kScoreFailed));
  *error = core::status::kScoreFailed;
}

}  // namespace

DoneState::DoneState(IController* controller) : IState(controller, "Completed state", kDoneStateId) {}

int DoneState::Enter() {
  wxLogStatus("%s: Entering state", "DoneState::Enter");
  const int project_id = CurrentProjectId();
  core::Project::SetEndTime(project_id, wxDateTime::Now());
  core::RunState::SaveStatus(core::kStatusCompleted);

  int error = core::Project::GetErrorNumber(project_id);
  const core::ErrorMessageTable texts;
  CheckScore(project_id, core::ComputeOverallPerformance(project_id), &error, texts);
  if (core::Project::IsEnergyTest(project_id)) {
    CheckScore(project_id, core::ComputeOverallEnergy(project_id), &error, texts);
  }
  core::ValidateProject(project_id);

  // A failure recorded without its text gets the code's text.
  const int recorded = core::Project::GetErrorNumber(project_id);
  if (recorded > 0 && core::Project::GetErrorMessage(project_id).empty()) {
    core::Project::SetError(project_id, recorded, texts.GetText(recorded));
  }
  WriteRunReport(project_id);
  EndRun(controller_, kRunCompleted);
  return kStay;
}

CancelState::CancelState(IController* controller) : IState(controller, "Cancel state", kCancelStateId) {}

int CancelState::Enter() {
  wxLogStatus("%s: Entering state", "CancelState::Enter");
  wxLogMessage("The user has cancelled the run");
  core::RunState::SaveStatus(core::kStatusCompleted);
  EndRun(controller_, kRunCancelled);
  return kStay;
}

}  // namespace controller
