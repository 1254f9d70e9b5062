// SIGTERM and SIGINT reach the application object as stop events on the GUI
// thread, through the toolkit's signal pipe; once one has come, both have
// their default action again, so that a second signal ends the program at
// once. Real signals, raised in this process.

#include "app/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <wx/app.h>

#include <vector>

#include "harness/event_loop.h"

namespace app_test {
namespace {

bool HasDefaultAction(int signal_number) {
  struct sigaction now = {};
  return ::sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
}

TEST(StopSignalsTest, ASignalBecomesOneStopEventAndTheNextHasItsDefaultAction) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    ASSERT_TRUE(app::ListenForStopSignals());
    EXPECT_FALSE(HasDefaultAction(SIGTERM));
    EXPECT_FALSE(HasDefaultAction(SIGINT));
    std::vector<int> stops;
    auto record = [&stops](wxCommandEvent& event) { stops.push_back(event.GetInt()); };
    wxTheApp->Bind(app::EVT_STOP_SIGNAL, record);
    ASSERT_EQ(0, ::raise(signal_number));
    EXPECT_TRUE(harness_test::RunUntil([&stops] { return !stops.empty(); }));
    wxTheApp->Unbind(app::EVT_STOP_SIGNAL, record);
    EXPECT_EQ(std::vector<int>({signal_number}), stops);
    EXPECT_TRUE(HasDefaultAction(SIGTERM));
    EXPECT_TRUE(HasDefaultAction(SIGINT));
  }
}

}  // namespace
}  // namespace app_test
