#pragma once
// Two small pieces of emulated machine state: the screen-saver time-out of
// the logged-on session ("<machine root>/display/screensaver", seconds) and
// the idle tasks Windows keeps pending until it is idle, or until asked to
// run them ("<machine root>/idle/pending", one task name a line).

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

// The time-out in seconds; 0 when none was ever set.
Status GetScreenSaverTimeout(int* seconds);
// InvalidArgument below 0 or above kMaxScreenSaverTimeout.
Status SetScreenSaverTimeout(int seconds);
// A day: beyond it the setting is certainly a mistake.
constexpr int kMaxScreenSaverTimeout = 24 * 60 * 60;

Status ListPendingIdleTasks(std::vector<std::string>* tasks);
// Runs every pending idle task, which leaves none pending.
Status RunPendingIdleTasks(int* run_count);

}  // namespace platform
