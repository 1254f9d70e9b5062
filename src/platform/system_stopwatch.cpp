/*
 * Scales elapsed steady-clock time by TimeScale() whenever Time is called on a running watch;
 * Pause stores that result, and Start discards it for a fresh count.
 */
#include "platform/system_stopwatch.h"

#include "platform/clock.h"

namespace platform {

void SystemStopwatch::Start() {
  started_ = Clock::now();
  running_ = true;
  paused_at_ms_ = 0;
}

void SystemStopwatch::Pause() {
  if (!running_) return;
  // Taken before running_ drops, since Time would then return the old paused value.
  paused_at_ms_ = Time();
  running_ = false;
}

long SystemStopwatch::Time() const {
  if (!running_) return paused_at_ms_;
  double real_ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
  return static_cast<long>(real_ms * TimeScale());
}

}  // namespace platform
