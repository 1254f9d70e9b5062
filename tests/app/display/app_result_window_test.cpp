// The road a user takes to the run's result window, with the real program
// on the test's own display, on a bare X server and under a window manager
// (openbox): the Run button clicked, the plan's reboot, the machine tool's
// boot that brings the program back to the run's end, the result window
// over the new main window, View PDF clicked where no program opens the
// report (a stand-in opener says so), its box answered with Return. The box
// stands above the result window with the keyboard; answered, it leaves the
// result window above the main window with the keyboard, and Return then
// closes it. The stacking order is read with xprop or xwininfo, the focus
// with xdotool. Every run of the program has a bound on its time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app_display_support.h"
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

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool Shown(const std::string& title) {
  return !Trimmed(RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).output).empty();
}

class ResultWindowRoadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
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
    const std::string main_window = WaitForWindow(kMainWindowTitle, 60000);
    ASSERT_FALSE(main_window.empty());
    ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
    // The plan's reboot row ends the process as a reboot does.
    program.WaitForExit(240000);
  }
  ASSERT_EQ(1, Count("reboot")) << testing_support::ReadTextFile(installation_.dir() + "/first.err");
  BackgroundProcess boot({BinDir() + "/vantrel-machine", "boot", "--max-boots", "3"},
                         installation_.dir() + "/boot.err");
  const std::string result = WaitForWindow(kResultWindowTitle, 240000);
  ASSERT_FALSE(result.empty()) << testing_support::ReadTextFile(installation_.dir() + "/boot.err");
  const std::string main_window = WaitForWindow(kMainWindowTitle, 30000);
  ASSERT_FALSE(main_window.empty());
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(result, main_window); }));
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == result; })) << "the result window never took the keyboard";

  ASSERT_TRUE(ClickInWindow(main_window, kViewPdfButtonX, kViewPdfButtonY));
  const std::string box = WaitForWindow("Error", 60000);
  ASSERT_FALSE(box.empty()) << "View PDF showed no box";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(box, result); }))
      << "the box opened beneath the result window";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == box; })) << "the box never had the keyboard";
  RunProcess({"xdotool", "key", "Return"});
  EXPECT_TRUE(WaitFor([&] { return !Shown("Error"); })) << "Return did not answer the box";
  EXPECT_TRUE(WaitFor([&] { return testing_support::StackedAbove(result, main_window); }))
      << "the result window fell below the main window";
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == result; })) << "the result window lost the keyboard";
  RunProcess({"xdotool", "key", "Return"});
  EXPECT_TRUE(WaitFor([&] { return !Shown(kResultWindowTitle); })) << "Return did not close the result window";

  // The exit button ends the program, and the machine tool with it.
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, boot.WaitForExit(60000));
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, ResultWindowRoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox") : std::string("OnABareServer");
                         });

}  // namespace
}  // namespace app_test
