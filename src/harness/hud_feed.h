#pragma once
// How a run's state reaches the heads-up display: what it shows when a run
// starts, and how each status event of the run controller changes it. The
// one feed for the program and its tests.

#include <string>

#include "protocol/status_event.h"
#include "ui/hud.h"

namespace harness {

// At the start of a run: the project's name, an empty scenario, the run
// state's progress so far, "Starting test...", the run state's iteration of
// its project's setting iteration_count; then the HUD is repainted and
// slides in.
void ShowRunStart(ui::HUD* hud, const wxString& project_name);

// One status event: each field it carries, the scenario with its retries
// (ScenarioWithRetries) from the run state; battery fields are not shown.
// Then, whatever the event carries, the iteration: the run state's of the
// setting iteration_count of `project_id` (the caller's project, which
// outlives the run state at the end of a run).
void ShowStatusEvent(ui::HUD* hud, const protocol::StatusEvent& event, int project_id);

// The scenario text with the retries of the current step: " (1 retry)",
// " (2 retries)", nothing for 0 or less.
std::string ScenarioWithRetries(const std::string& scenario, int retry_count);

}  // namespace harness
