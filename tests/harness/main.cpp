// Starts the toolkit (with a display: run under xvfb-run) before the tests.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "event_loop.h"
#include "support/test_environment.h"

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// A virtual display shared by many test processes at once can refuse a
// connection for a moment when the machine is busy; give it a few seconds
// before the toolkit, which tries only once, gives up. The connection stays
// open until the toolkit has its own: an X server resets when its last
// client leaves, and refuses connections while it does.
class DisplayProbe {
 public:
  DisplayProbe() {
    for (int attempt = 0; attempt < 50 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~DisplayProbe() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

 private:
  Display* display_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The build lists the tests without a display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Power broadcasts read the batteries: the host's must never decide what a
  // test does (a nearly flat laptop battery would power the "machine" off).
  testing_support::TempDir no_batteries;
  testing_support::ScopedEnv power_supply_root("VANTREL_POWER_SUPPLY_ROOT", no_batteries.path());
  {
    DisplayProbe probe;
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
      fprintf(stderr, "the toolkit did not start (no display?)\n");
      return 1;
    }
  }
  // Errors go to the standard error stream, never into message boxes that
  // would wait for a click.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  int result = 0;
  {
    harness_test::ActiveEventLoop loop;
    result = RUN_ALL_TESTS();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
