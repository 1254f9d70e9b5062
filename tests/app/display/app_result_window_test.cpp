// The road a user takes to the run's result window, with the real program
// on the test's own display, on a bare X server and under a window manager
// (openbox): the Run button clicked, the plan's reboot, the machine tool's
// boot that brings the program back to the run's end, the result window
// over the new main window, View PDF clicked where no program opens the
// report (a stand-in opener says so), its box answered with the mouse on
// its OK or with Return. The box stands above the result window with the
// keyboard; answered, it leaves the result window above the main window
// with the keyboard, and Return or Escape then closes it. The stacking order
// is read with xprop or xwininfo, the focus with xdotool, whether a button
// is drawn yet with xwd. Every wait has a bound that grows with the
// machine's load, as a whole run slows down with it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "app_display_support.h"
#include "support/machine_load.h"
#include "support/screen_support.h"
#include "platform/machine_power.h"
#include "support/stacking_order.h"
#include "support/test_installation.h"
#include "support/window_manager_session.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

// The result window's title on the test installation (the benchmark's name).
constexpr const char* kResultWindowTitle = "Vantrel 25";
// Middles of the main window's buttons, in its client area.
constexpr int kRunButtonX = 89, kRunButtonY = 600;
constexpr int kViewPdfButtonX = 561, kViewPdfButtonY = 600;
constexpr int kExitButtonX = 994, kExitButtonY = 15;
// The OK of the desktop toolkit's box, from its client area's lower right.
constexpr int kBoxOkFromRight = 45, kBoxOkFromBottom = 22;

// `base_ms` stretched by how busy the machine is: a whole run takes that
// much longer beside other suites.
int LoadScaled(int base_ms) { return static_cast<int>(base_ms * testing_support::MachineSlowness()); }

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LoadScaled(timeout_ms));
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Where xwininfo finds the window `id` and how large it is.
display_test::Geometry Place(const std::string& id) {
  display_test::Geometry g;
  std::istringstream in(RunProcess({"xwininfo", "-id", id}).output);
  auto value = [](const std::string& line) { return std::atoi(line.substr(line.find(':') + 1).c_str()); };
  for (std::string line; std::getline(in, line);) {
    if (line.find("Absolute upper-left X:") != std::string::npos) g.x = value(line);
    if (line.find("Absolute upper-left Y:") != std::string::npos) g.y = value(line);
    if (line.find("  Width:") != std::string::npos) g.width = value(line);
    if (line.find("  Height:") != std::string::npos) g.height = value(line);
  }
  return g;
}

// Whether the main window `id` has drawn its row of buttons: the middles of
// Run and View PDF show the same button colour, not the black of a window
// that is mapped but not drawn yet. A click that comes earlier finds no
// button under it, as a user would who clicked at a blank window.
bool ButtonsDrawn(const std::string& id) {
  const display_test::Geometry main = Place(id);
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.xwd");
  // A window that changes meanwhile may spoil a dump: the next look decides.
  if (RunProcess({"xwd", "-root", "-silent", "-out", file}).exit_code != 0) return false;
  const testing_support::ProcessResult read = RunProcess(
      {"python3", testing_support::SourceDir() + "/tests/support/xwd_pixels.py", file,
       std::to_string(main.x + kRunButtonX) + "," + std::to_string(main.y + kRunButtonY),
       std::to_string(main.x + kViewPdfButtonX) + "," + std::to_string(main.y + kViewPdfButtonY)});
  std::istringstream in(read.output);
  int width = 0, height = 0;
  display_test::Rgb run, view_pdf;
  if (read.exit_code != 0 || !(in >> width >> height >> run.r >> run.g >> run.b >> view_pdf.r >> view_pdf.g >> view_pdf.b)) {
    return false;
  }
  return !run.Near(display_test::Rgb{}, 40) && run.Near(view_pdf, 8);
}

bool Shown(const std::string& title) {
  return !Trimmed(RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).output).empty();
}

// One road: the server, how the box is answered, which key closes the
// result window.
struct Road {
  bool under_openbox;
  bool box_answered_by_mouse;
  const char* closing_key;
  const char* name;
};

class ResultWindowRoadTest : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    if (GetParam().under_openbox) {
      manager_ = std::make_unique<testing_support::WindowManagerSession>();
      ASSERT_TRUE(manager_->ready()) << "openbox did not start";
    }
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_.benchmark_dir()).ok());
    ASSERT_TRUE(install::MakeInstallationPictures(installation_.benchmark_dir()).ok());
    // The desktop's opener finds no program for the report (its status 3).
    testing_support::WriteTextFile(opener_.File("xdg-open"), "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(0, ::chmod(opener_.File("xdg-open").c_str(), 0755));
  }
  int Count(const std::string& request) {
    std::vector<platform::PowerJournalEntry> entries;
    platform::ReadPowerJournal(&entries);
    return platform::CountPowerRequests(entries, request);
  }

  std::unique_ptr<testing_support::WindowManagerSession> manager_;
  testing_support::TestInstallation installation_;
  testing_support::TempDir opener_;
  ScopedEnv path_{"PATH", opener_.path() + ":" + std::string(std::getenv("PATH"))};
  ScopedEnv time_scale_{"VANTREL_TIME_SCALE", "10"};
  ScopedEnv timeouts_{"BENCHMARK_TIMEOUT_MULT", "10"};
  ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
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
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == result; })) << "the result window lost the keyboard";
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
