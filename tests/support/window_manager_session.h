#pragma once
// A window manager from Debian (openbox) on the test's display, for checks
// of what a managed screen does to our windows: it may place, clamp and
// decorate them where a bare X server leaves them as asked. It is started
// only when no manager runs on the display yet, and ended (it is ours) and
// reaped when the object goes, so nothing is left running.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/display/app_display_support.h"
#include "support/process.h"

namespace testing_support {

// Whether a window manager announces itself on the display's root window.
inline bool WindowManagerRuns() {
  const ProcessResult seen = RunProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
  return seen.exit_code == 0 && seen.output.find("window id") != std::string::npos;
}

class WindowManagerSession {
 public:
  // Starts openbox unless a manager runs already; ready() once one manages
  // the screen (within `timeout_ms`).
  explicit WindowManagerSession(int timeout_ms = 30000) {
    if (WindowManagerRuns()) {
      ready_ = true;
      return;
    }
    manager_ = std::make_unique<app_test::BackgroundProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                            "/dev/null");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline && manager_->Running()) {
      if (WindowManagerRuns()) {
        ready_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  WindowManagerSession(const WindowManagerSession&) = delete;
  WindowManagerSession& operator=(const WindowManagerSession&) = delete;

  bool ready() const { return ready_; }

 private:
  std::unique_ptr<app_test::BackgroundProcess> manager_;
  bool ready_ = false;
};

}  // namespace testing_support
