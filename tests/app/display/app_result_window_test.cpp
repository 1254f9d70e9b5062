// The road a user takes to the run's result window, with the real program
// on the test's own display, on a bare X server and under a window manager
// (openbox): the Run button clicked, the plan's reboot, the machine tool's
// boot that brings the program back to the run's end, the result window
// over the new main window, View PDF clicked where no program opens the
// report (a stand-in opener says so), its box answered with the mouse on
// its OK or with Return. The box stands above the result window with the
// keyboard; answered, it leaves the result window above the main window
// and the keyboard where the click found it (in the main window under a
// window manager, which focuses a window clicked). Submit Results then
// opens the form above the result window, Return submits it, and the
// outcome of an upload its service fails stands above the result window
// with the keyboard until Return closes it, giving the keyboard back the
// same way. The settings window opened from the main window stands above
// the result window with the keyboard and Escape gives it back; under
// openbox the about box, opened by its keys from the main window, does the
// same. Return or Escape then closes the result window. The stacking order
// is read with xprop or xwininfo, the focus with xdotool, whether a button
// is drawn yet with xwd. Every wait has a bound that grows with the
// machine's load, as a whole run slows down with it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/database/database.h"
#include "core/tables/benchmark.h"
#include "core/tables/settings.h"
#include "platform/machine_power.h"
#include "program_road_fixture.h"
#include "support/held_port.h"
#include "support/screen_support.h"
#include "support/stacking_order.h"
#include "support/test_certificates.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

// The result window's title on the test installation (the benchmark's name).
constexpr const char* kResultWindowTitle = "Vantrel 25";
// The OK of the desktop toolkit's box, from its client area's lower right.
constexpr int kBoxOkFromRight = 45, kBoxOkFromBottom = 22;

// One road: the server, how the box is answered, which key closes the
// result window.
struct Road {
  bool under_openbox;
  bool box_answered_by_mouse;
  const char* closing_key;
  const char* name;
};

bool UnderOpenbox(const Road& road) { return road.under_openbox; }

// Whether the keyboard stays in the window `id` for `ms` on end.
bool FocusStays(const std::string& id, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (FocusedWindow() != id) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class ResultWindowRoadTest : public ProgramRoadTest<Road> {
 protected:
  void SetUp() override {
    ProgramRoadTest<Road>::SetUp();
    // The desktop's opener finds no program for the report (its status 3).
    testing_support::WriteTextFile(opener_.File("xdg-open"), "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(0, ::chmod(opener_.File("xdg-open").c_str(), 0755));
    // The upload service holds the upload's connection unanswered until
    // the test has seen the progress window, then lets it go: the upload
    // fails. (A failure that came at once could change the window before
    // the test first looked at it.) It trusts a CA of the test's own.
    testing_support::TestCertificates certificates;
    std::string errors;
    ASSERT_TRUE(testing_support::MakeTestCertificates(pki_.path(), "held", &certificates, &errors)) << errors;
    ASSERT_EQ(0, installation_.OpenDatabase());
    ASSERT_EQ(0, core::Benchmark::SetValue("benchmark_results_url", "localhost"));
    // The run's end puts the settings back to their defaults: these are
    // the defaults too.
    const std::vector<std::pair<std::string, std::string>> upload = {
        {"upload_ca_file", certificates.ca},
        {"upload_port", std::to_string(service_.port())},
        {"upload_probe_address", "http://127.0.0.1:" + std::to_string(probe_.port()) + "/"}};
    for (const auto& [name, value] : upload) {
      ASSERT_EQ(0, core::ExecuteSql("UPDATE settings SET value = ?1, defvalue = ?1 WHERE project_id IS NULL AND name = ?2",
                                    {core::SqlArg::Text(value), core::SqlArg::Text(name)}));
    }
    core::CloseDatabase();
  }
  int Count(const std::string& request) {
    std::vector<platform::PowerJournalEntry> entries;
    platform::ReadPowerJournal(&entries);
    return platform::CountPowerRequests(entries, request);
  }

  testing_support::TempDir opener_;
  testing_support::TempDir pki_;
  testing_support::HeldPort service_;
  testing_support::HeldPort probe_;  // connects, so the machine counts as online
  ScopedEnv path_{"PATH", opener_.path() + ":" + std::string(std::getenv("PATH"))};
  ScopedEnv timeouts_{"BENCHMARK_TIMEOUT_MULT", "10"};
};

TEST_P(ResultWindowRoadTest, ViewPdfsBoxStandsAboveTheResultWindowAndLeavesItOnTop) {
  {
    BackgroundProcess program({BinDir() + "/Vantrel25"}, installation_.dir() + "/first.err");
    const std::string main_window = WaitForWindow(kMainWindowTitle, LoadScaled(60000));
    ASSERT_FALSE(main_window.empty());
    ASSERT_TRUE(WaitFor([&] { return ButtonsDrawn(main_window); })) << "the main window drew no buttons";
    ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
    // The plan's reboot row ends the process as a reboot does.
    program.WaitForExit(LoadScaled(240000));
  }
  ASSERT_EQ(1, Count("reboot")) << testing_support::ReadTextFile(installation_.dir() + "/first.err");
  BackgroundProcess boot({BinDir() + "/vantrel-machine", "boot", "--max-boots", "3"},
                         installation_.dir() + "/boot.err");
  const std::string result = WaitForWindow(kResultWindowTitle, LoadScaled(240000));
  ASSERT_FALSE(result.empty()) << testing_support::ReadTextFile(installation_.dir() + "/boot.err");
  const std::string main_window = WaitForWindow(kMainWindowTitle, LoadScaled(30000));
  ASSERT_FALSE(main_window.empty());
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(result, main_window); }));
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == result; })) << "the result window never took the keyboard";

  ASSERT_TRUE(WaitFor([&] { return ButtonsDrawn(main_window); })) << "the new main window drew no buttons";
  // A click on the main window takes the keyboard there under a window
  // manager; a bare server moves the keyboard for no click, and it stays
  // in the result window. What the click opens gives it back there.
  const std::string user_in = GetParam().under_openbox ? main_window : result;
  const std::string server = std::string(GetParam().name) + "-";
  ASSERT_TRUE(ClickInWindow(main_window, kViewPdfButtonX, kViewPdfButtonY));
  const std::string box = WaitForWindow("Error", LoadScaled(60000));
  ASSERT_FALSE(box.empty()) << "View PDF showed no box";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(box, result); }))
      << "the box opened beneath the result window";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == box; })) << "the box never had the keyboard";
  if (GetParam().box_answered_by_mouse) {
    const display_test::Geometry place = Place(box);
    ASSERT_TRUE(ClickInWindow(box, place.width - kBoxOkFromRight, place.height - kBoxOkFromBottom));
  } else {
    RunProcess({"xdotool", "key", "Return"});
  }
  EXPECT_TRUE(WaitFor([&] { return !Shown("Error"); })) << "the box was not answered";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(result, main_window); }))
      << "the result window fell below the main window";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == user_in; })) << "the keyboard did not come back from the box";

  // Submit Results while the result window waits: the form stands above it
  // with the keyboard; the name and the company typed and Return in the
  // company field submit it. The outcome (here "PDF Submission Failed")
  // stands above the result window with the keyboard, and stays there once
  // the upload is done; Return closes it.
  ASSERT_TRUE(ClickInWindow(main_window, kSubmitButtonX, kSubmitButtonY));
  ParkPointer();
  const std::string form = WaitForWindow("Submit", LoadScaled(60000));
  ASSERT_FALSE(form.empty()) << "Submit Results showed no form";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(form, result); }))
      << "the form opened beneath the result window";
  ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == form; })) << "the form never had the keyboard";
  RunProcess({"xdotool", "type", "--delay", "50", "Ann"});
  RunProcess({"xdotool", "key", "Tab"});
  RunProcess({"xdotool", "type", "--delay", "50", "Co"});
  RunProcess({"xdotool", "key", "Return"});
  ASSERT_TRUE(service_.AwaitConnection(LoadScaled(60000)))
      << "Return in the form submitted nothing, or the upload failed before it sent: "
      << installation_.Sqlcipher("SELECT message FROM log ORDER BY id DESC LIMIT 12;").output;
  const std::string outcome = WaitForWindow("Progress", LoadScaled(60000));
  ASSERT_FALSE(outcome.empty()) << "the upload showed no progress window";
  const int first_width = Place(outcome).width;
  service_.Release();
  // The failure's text widens the window as its Ok comes: the upload is done.
  EXPECT_TRUE(WaitFor([&] { return Place(outcome).width != first_width; }, 60000)) << "no outcome was shown";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == outcome; })) << "the outcome never had the keyboard";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(outcome, result); }))
      << "the outcome opened beneath the result window";
  // What the upload held up (the other windows' answers to the outcome's
  // showing) leaves it where it is. A window that went would stay gone:
  // two looks in a row decide, so that one look a busy machine spoiled
  // (a tool that could not read the display) does not.
  const auto hold_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LoadScaled(2000));
  bool stayed = true;
  int missed_looks = 0;
  while (stayed && std::chrono::steady_clock::now() < hold_until) {
    const bool in_place = testing_support::StackedAbove(outcome, result) && FocusedWindow() == outcome;
    missed_looks = in_place ? 0 : missed_looks + 1;
    stayed = missed_looks < 2;
  }
  EXPECT_TRUE(stayed) << "the outcome went beneath the result window or lost the keyboard";
  KeepScreen("result-window-" + server + "outcome");
  RunProcess({"xdotool", "key", "Return"});
  EXPECT_TRUE(WaitFor([&] { return !Shown("Progress"); })) << "Return did not close the outcome";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == user_in; })) << "the keyboard did not come back from the outcome";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(result, main_window); }))
      << "the result window fell below the main window";
  KeepScreen("result-window-" + server + "outcome-closed");

  // Settings, opened from the main window in its place, stands above the
  // result window with the keyboard; Escape goes back to the main window,
  // and the keyboard to the window the user was in.
  ASSERT_TRUE(ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY));
  ParkPointer();
  const std::string settings = WaitForWindowNamed(Escaped(kResultWindowTitle), result);
  ASSERT_FALSE(settings.empty()) << "the settings window never came";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(settings, result); }))
      << "the settings window opened beneath the result window";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == settings; })) << "the settings window never took the keyboard";
  WaitFor([&] { return WindowDrawn(settings); });
  KeepScreen("result-window-" + server + "settings");
  RunProcess({"xdotool", "key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return Gone(settings); })) << "Escape did not leave the settings window";
  ASSERT_TRUE(WaitFor([&] { return Shown(kMainWindowTitle); })) << "the main window did not come back";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == user_in; }))
      << "the keyboard did not come back from the settings window: it is with " << FocusedWindow() << " (settings "
      << settings << ", main " << main_window << ", result " << result << ")";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(result, main_window); }))
      << "the result window fell below the main window";
  KeepScreen("result-window-" + server + "settings-left");

  // The user in the main window opens the about box by its keys: it stands
  // above the result window with the keyboard, and Escape gives the
  // keyboard back to the main window. (A bare server gives the main window
  // the keyboard for no click while the result window waits.)
  if (GetParam().under_openbox) {
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; }));
    RunProcess({"xdotool", "key", "ctrl+shift+question"});
    const std::string about = WaitForWindowNamed(Escaped(kResultWindowTitle), result);
    ASSERT_FALSE(about.empty()) << "the about box never came";
    EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(about, result); }))
        << "the about box opened beneath the result window";
    EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == about; })) << "the about box never took the keyboard";
    KeepScreen("result-window-" + server + "about");
    RunProcess({"xdotool", "key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return Gone(about); })) << "Escape did not close the about box";
    EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; }))
        << "the keyboard did not come back from the about box";
    KeepScreen("result-window-" + server + "about-closed");
    // Back to the result window, for its key. The manager hands the
    // keyboard on as the box goes, the program a moment later, once it is
    // done with the box (on a busy machine, long after): the user clicks
    // once the keyboard has stayed in the main window a while.
    ASSERT_TRUE(WaitFor([&] { return FocusStays(main_window, LoadScaled(1000)); }))
        << "the keyboard did not settle in the main window: it is with " << FocusedWindow();
    ASSERT_TRUE(ClickInWindow(result, 20, 20));
    ParkPointer();
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == result; }))
        << "the click did not take the keyboard to the result window: it is with " << FocusedWindow() << " (main "
        << main_window << ", result " << result << ")";
  }

  RunProcess({"xdotool", "key", GetParam().closing_key});
  EXPECT_TRUE(WaitFor([&] { return !Shown(kResultWindowTitle); }))
      << GetParam().closing_key << " did not close the result window";

  // The exit button ends the program, and the machine tool with it.
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, boot.WaitForExit(LoadScaled(60000)));
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, ResultWindowRoadTest,
                         ::testing::Values(Road{false, true, "Escape", "OnABareServerMouseAndEscape"},
                                           Road{false, false, "Return", "OnABareServerReturnAndReturn"},
                                           Road{true, true, "Escape", "UnderOpenboxMouseAndEscape"},
                                           Road{true, false, "Return", "UnderOpenboxReturnAndReturn"}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_test
