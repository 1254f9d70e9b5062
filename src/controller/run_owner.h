#pragma once
// The smallest owner of a run, for the tools and the tests until the
// application takes this role: it prepares a project as a new run, or picks
// up the run the database holds after a restart of the program, wires the
// controller to a Harness over a channel pair and runs the toolkit's event
// loop until the controller says the run has ended.

#include <wx/event.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/controller.h"
#include "harness/harness.h"

namespace controller {

// Makes project rows and run state for a new run of the scenarios (by
// abbreviation): the project with a copy of the global settings, the run
// status "unknown" and the run-state keys at their start values. The
// project's id, or -1 when it cannot be made.
int PrepareNewRun(const std::string& project_name, const std::vector<std::string>& scenarios);

// What a restart of the program finds in the run status.
enum class RunStart {
  kNewRun,    // "newrun": nothing in progress
  kFinished,  // "completed": the run had ended
  kResume,    // any other: the run goes on (after an unplanned restart with
              // error 2018 recorded on the project)
};

// Reads the run status at start-up and, for a run in progress, readies the
// database for its resumption the way the application does: status
// "unknown", and error 2018 when the restart was not a planned reboot.
RunStart PickUpRun();

class RunOwner : public wxEvtHandler {
 public:
  // `environment` may be null for the toolkit's own.
  explicit RunOwner(std::unique_ptr<ControllerEnvironment> environment = nullptr);
  ~RunOwner() override;

  // Wires a fresh channel pair and Harness, initialises the controller and
  // starts it. False when the controller cannot start.
  bool Start();
  // Runs the event loop until the run ends; its result (kRunCompleted or
  // kRunCancelled), or 0 when `timeout_ms` of real time (0: none) passed.
  int RunToEnd(int timeout_ms = 0);

  Controller& controller() { return *controller_; }
  const std::vector<int>& states() const { return states_; }

 private:
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<harness::Harness> harness_;
  std::vector<int> states_;
  int result_ = 0;
};

}  // namespace controller
