#include "controller/done_states.h"

#include <wx/log.h>

#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_report.h"
#include "controller/state_support.h"
#include "core/run_state/run_state.h"

namespace controller {
namespace {

// The owner learns of the end on a later pass of its event loop, after
// everything the state writes is in the database; the channel closes last.
void EndRun(IController* controller, int result) {
  if (controller->GetOwner() != nullptr) wxQueueEvent(controller->GetOwner(), new ControllerDoneEvent(result));
  if (controller->GetChannel() != nullptr) controller->GetChannel()->Disconnect();
}

}  // namespace

DoneState::DoneState(IController* controller) : IState(controller, "Completed state", kDoneStateId) {}

int DoneState::Enter() {
  wxLogStatus("%s: Entering state", "DoneState::Enter");
  const int project_id = CurrentProjectId();
  // The end is stored with the report due before anything else: a process
  // that dies from here on leaves the next start to finish it.
  const bool stored = StoreRunEnd(project_id) && FinishRun(project_id);
  EndRun(controller_, stored ? kRunCompleted : kRunEndNotStored);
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
