#pragma once
// How a run's state reaches the heads-up display: what it shows when a run
// starts, and how each status event of the run controller changes it.
// The iteration line always comes from the run state (current_iteration)
// and the project's setting iteration_count.

#include "harness/hud.h"
#include "protocol/status_event.h"

namespace harness {

// At the start of a run: the project's name, an empty scenario, the
// project's progress so far, "Starting test...", the iteration; then the
// HUD slides in.
void ShowRunStart(HUD* hud, const wxString& project_name);

// One status event: each field it carries, the scenario with " (n retry)"
// or " (n retries)" while the step is retried; battery fields are not shown.
void ShowStatusEvent(HUD* hud, const protocol::StatusEvent& event);

}  // namespace harness
