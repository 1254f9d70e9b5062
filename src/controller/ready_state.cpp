/*
 * Entering only logs and returns kStay, so the move onward has to come from outside this state.
 */
#include "controller/ready_state.h"

#include <wx/log.h>

#include "controller/controller_ids.h"

namespace controller {

ReadyState::ReadyState(IController* controller) : IState(controller, "Ready state", kReadyStateId) {}

int ReadyState::Enter() {
  wxLogStatus("%s: Entering state", "ReadyState::Enter");
  return kStay;
}

}  // namespace controller
