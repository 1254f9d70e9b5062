/*
 * Drives one run from start to end on the GUI thread. Start wires the controller to a new harness
 * and starts it; RunToEnd then pumps the toolkit's events, and the handlers bound in the
 * constructor collect the states and the result that ends its loop.
 */
#include "controller/run_owner.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>

#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "harness/harness_connection.h"

namespace controller {

RunOwner::RunOwner(std::unique_ptr<ControllerEnvironment> environment)
    : controller_(std::make_unique<Controller>(this, std::move(environment))) {
  Bind(EVT_STATE_CHANGED, [this](StateChangedEvent& event) { states_.push_back(event.GetState()); });
  Bind(EVT_CONTROLLER_DONE, [this](ControllerDoneEvent& event) { result_ = event.GetResult(); });
}

RunOwner::~RunOwner() {
  // Reset by hand because members are destroyed in reverse order of declaration, which would take
  // the harness away before the controller.
  controller_.reset();
  harness_.reset();
}

bool RunOwner::Start() {
  controller_->DeleteStates();
  harness_.reset();
  // The controller connects its end when the run starts.
  harness::HarnessConnection connection = harness::ConnectNewHarness(controller_.get(), false);
  harness_ = std::move(connection.harness);
  // release() gives up ownership here: from this call on, this function no longer frees that end.
  controller_->SetChannel(connection.controller_end.release());
  controller_->Init();
  return controller_->Run();
}

int RunOwner::RunToEnd(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (result_ == 0) {
    if (timeout_ms > 0 && std::chrono::steady_clock::now() >= deadline) return 0;
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Waits at most 10 ms for an event, so that a quiet loop still returns to the deadline check.
    if (loop != nullptr) loop->DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
  }
  return result_;
}

}  // namespace controller
