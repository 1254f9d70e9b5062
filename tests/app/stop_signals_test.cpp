// SIGTERM, SIGINT and SIGHUP reach the application object as stop events on
// the GUI thread, through the toolkit's signal pipe; once one has come,
// SIGTERM and SIGINT have their default action again, so that a second
// signal ends the program at once, and a further SIGHUP (a closing terminal
// sends more than one) is disregarded. Real signals, raised in this process.

#include "app/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <wx/app.h>

#include <vector>

#include "harness/event_loop.h"

namespace app_test {
namespace {

void (*Action(int signal_number))(int) {
  struct sigaction now = {};
  return ::sigaction(signal_number, nullptr, &now) == 0 ? now.sa_handler : nullptr;
}

TEST(StopSignalsTest, ASignalBecomesOneStopEventAndTheNextEndsOrIsDisregarded) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ASSERT_TRUE(app::ListenForStopSignals());
    for (int listened : {SIGTERM, SIGINT, SIGHUP}) {
      EXPECT_NE(SIG_DFL, Action(listened));
      EXPECT_NE(SIG_IGN, Action(listened));
    }
    const auto toolkit_handler = Action(SIGHUP);
    std::vector<int> stops;
    auto record = [&stops](wxCommandEvent& event) { stops.push_back(event.GetInt()); };
    wxTheApp->Bind(app::EVT_STOP_SIGNAL, record);
    ASSERT_EQ(0, ::raise(signal_number));
    EXPECT_TRUE(harness_test::RunUntil([&stops] { return !stops.empty(); }));
    EXPECT_EQ(SIG_DFL, Action(SIGTERM));
    EXPECT_EQ(SIG_DFL, Action(SIGINT));
    // Caught, not ignored (the programs started afterwards get the
    // default), and no longer by the toolkit: a second hangup changes
    // nothing, and this process lives on.
    EXPECT_NE(SIG_DFL, Action(SIGHUP));
    EXPECT_NE(SIG_IGN, Action(SIGHUP));
    EXPECT_NE(toolkit_handler, Action(SIGHUP));
    ASSERT_EQ(0, ::raise(SIGHUP));
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Unbind(app::EVT_STOP_SIGNAL, record);
    EXPECT_EQ(std::vector<int>({signal_number}), stops);
  }
}

}  // namespace
}  // namespace app_test
