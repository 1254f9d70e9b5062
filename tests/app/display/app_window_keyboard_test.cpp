// The roads a user takes from the real program's main window, on a bare X
// server and under a window manager (openbox), with the pointer parked off
// every window so that it decides nothing: the main window has the keyboard
// once shown at start-up; Ctrl+A opens the about box with the keyboard and
// Escape closes it; the Submit Results button opens the submit form with
// the keyboard and Escape cancels it; the settings button shows the
// settings window with the keyboard and Escape goes back. After each the
// main window has the keyboard again. The focus is read with xdotool, the
// stacking order with xprop or xwininfo; every wait has a bound that grows
// with the machine's load.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app_display_support.h"
#include "core/database/database.h"
#include "core/tables/project.h"
#include "support/machine_load.h"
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

// The about box and the settings window carry the benchmark's name.
constexpr const char* kBenchmarkTitle = "Vantrel 25";
// Middles of the main window's buttons, in its client area.
constexpr int kSubmitButtonX = 325, kSubmitButtonY = 600;
constexpr int kSettingsButtonX = 954, kSettingsButtonY = 599;
constexpr int kExitButtonX = 994, kExitButtonY = 15;

int LoadScaled(int base_ms) { return static_cast<int>(base_ms * testing_support::MachineSlowness()); }

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LoadScaled(timeout_ms));
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool Shown(const std::string& title) {
  return !Trimmed(RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).output).empty();
}

// The pointer in the screen's lower right corner, off every window.
void ParkPointer() { EXPECT_EQ(0, RunProcess({"xdotool", "mousemove", "--sync", "1023", "767"}).exit_code); }

class WindowKeyboardRoadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      manager_ = std::make_unique<testing_support::WindowManagerSession>();
      ASSERT_TRUE(manager_->ready()) << "openbox did not start";
    }
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_.benchmark_dir()).ok());
    ASSERT_TRUE(install::MakeInstallationPictures(installation_.benchmark_dir()).ok());
    // A finished project, for the Submit Results button to open its form.
    ASSERT_EQ(0, installation_.OpenDatabase());
    EXPECT_GT(core::CreateProject("Earlier run", 1, "CMP", false, false), 0);
    core::CloseDatabase();
  }

  std::unique_ptr<testing_support::WindowManagerSession> manager_;
  testing_support::TestInstallation installation_;
  ScopedEnv time_scale_{"VANTREL_TIME_SCALE", "10"};
  ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
};

TEST_P(WindowKeyboardRoadTest, EachWindowReachedFromTheMainWindowTakesTheKeyboardAndGivesItBack) {
  ParkPointer();
  BackgroundProcess program({BinDir() + "/Vantrel25"}, installation_.dir() + "/program.err");
  const std::string main_window = WaitForWindow(kMainWindowTitle, LoadScaled(60000));
  ASSERT_FALSE(main_window.empty()) << testing_support::ReadTextFile(installation_.dir() + "/program.err");
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; }))
      << "the main window did not take the keyboard at start-up";

  struct Road {
    const char* what;
    std::function<bool()> open;  // real key or mouse events on the main window
    const char* closing_key;
  } roads[] = {
      {"Ctrl+A: the about box", [] { return RunProcess({"xdotool", "key", "ctrl+a"}).exit_code == 0; }, "Escape"},
      {"Submit Results: the submit form",
       [&] {
         const bool clicked = ClickInWindow(main_window, kSubmitButtonX, kSubmitButtonY);
         ParkPointer();
         return clicked;
       },
       "Escape"},
      {"the settings button: the settings window",
       [&] {
         const bool clicked = ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY);
         ParkPointer();
         return clicked;
       },
       "Escape"},
  };
  const char* titles[] = {kBenchmarkTitle, "Submit", kBenchmarkTitle};
  for (size_t i = 0; i < sizeof(roads) / sizeof(roads[0]); ++i) {
    const Road& road = roads[i];
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; })) << "the main window lost the keyboard";
    ASSERT_TRUE(road.open());
    const std::string window = WaitForWindow(titles[i], LoadScaled(30000));
    ASSERT_FALSE(window.empty()) << "the window never came";
    EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == window; })) << "the window never took the keyboard";
    if (Shown(kMainWindowTitle)) {
      EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(window, main_window); }))
          << "the window opened beneath the main window";
    }
    EXPECT_EQ(0, RunProcess({"xdotool", "key", road.closing_key}).exit_code);
    EXPECT_TRUE(WaitFor([&] { return !Shown(titles[i]); })) << road.closing_key << " did not close the window";
    EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; }))
        << "the main window did not get the keyboard back";
  }

  // The exit button ends the program.
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program.WaitForExit(LoadScaled(60000)));
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, WindowKeyboardRoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnderOpenbox" : "OnABareServer");
                         });

}  // namespace
}  // namespace app_test
