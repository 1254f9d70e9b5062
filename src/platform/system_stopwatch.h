#pragma once
// A stopwatch on the layer's clock: it counts system milliseconds, that is
// real time multiplied by the time scale (clock.h), so that a wait computed
// from it shrinks in step with the scaled timers that carry the wait out.
// For the system's own pacing only; workload measurements never use it.

#include <chrono>

namespace platform {

class SystemStopwatch {
 public:
  // Starts from zero.
  void Start();
  // Stops counting; Time keeps answering the value reached.
  void Pause();
  // System milliseconds counted so far; 0 before Start.
  long Time() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_{};
  bool running_ = false;
  long paused_at_ms_ = 0;
};

}  // namespace platform
