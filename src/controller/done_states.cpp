#include "controller/done_states.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/state_support.h"
#include "core/tables/project.h"
#include "core/tables/state.h"
#include "core/texts/error_message_table.h"

namespace controller {
namespace {

void EndRun(IController* controller, int result) {
  core::State::SetStatus(core::kStatusCompleted);
  if (controller->GetOwner() != nullptr) wxQueueEvent(controller->GetOwner(), new ControllerDoneEvent(result));
  if (controller->GetChannel() != nullptr) controller->GetChannel()->Disconnect();
}

}  // namespace

DoneState::DoneState(IController* controller) : IState(controller, "Completed state", kDoneStateId) {}

int DoneState::Enter() {
  wxLogStatus("%s: Entering state", "DoneState::Enter");
  const int project_id = CurrentProjectId();
  core::Project::SetEndTime(project_id, wxDateTime::Now());
  // A failure recorded without its text gets the code's text.
  const int error = core::Project::GetErrorNumber(project_id);
  if (error > 0 && core::Project::GetErrorMessage(project_id).empty()) {
    core::Project::SetError(project_id, error, core::ErrorMessageTable().GetText(error));
  }
  EndRun(controller_, kRunCompleted);
  return kStay;
}

CancelState::CancelState(IController* controller) : IState(controller, "Cancel state", kCancelStateId) {}

int CancelState::Enter() {
  wxLogStatus("%s: Entering state", "CancelState::Enter");
  wxLogMessage("The user has cancelled the run");
  EndRun(controller_, kRunCancelled);
  return kStay;
}

}  // namespace controller
