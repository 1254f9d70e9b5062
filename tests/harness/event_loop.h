#pragma once
// Driving the toolkit's event loop from a test: one GUI event loop stays
// active for the whole program (main.cpp), and RunUntil dispatches posted
// events, socket events and timers until a condition holds.

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>

namespace harness_test {

class ActiveEventLoop {
 public:
  ActiveEventLoop() : activator_(&loop_) {}

 private:
  wxGUIEventLoop loop_;
  wxEventLoopActivator activator_;
};

// One pass: every posted event, then whatever the display and timers have.
inline void DispatchOnce(int wait_ms) {
  wxTheApp->ProcessPendingEvents();
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop != nullptr) loop->DispatchTimeout(wait_ms);
  wxTheApp->ProcessPendingEvents();
}

// Runs the event loop until `done` holds; false when `timeout_ms` of real
// time passed first.
inline bool RunUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    DispatchOnce(2);
  }
  return true;
}

// Runs the event loop for a while, to show that something does NOT happen.
inline void RunFor(int ms) {
  RunUntil([] { return false; }, ms);
}

}  // namespace harness_test
