// The program's main and settings windows under a window manager
// (openbox), asked to close as a user's close box or `wmctrl -c` asks (see
// support/close_request.h): the settings window goes back to the main
// window as its Back button does, and the main window ends the program as
// its exit button does. Judged on the server by xwininfo and by the
// program's end; the run state the exit resets is read with the sqlcipher
// shell.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app_display_support.h"
#include "support/close_request.h"
#include "support/screen_support.h"
#include "support/test_installation.h"
#include "support/window_manager_session.h"
#include "tools/installation_pictures.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

constexpr const char* kSettingsWindowTitle = "Vantrel 25";
// The settings button's middle, in the main window's client area (a 28 x
// 28 picture at (940, 585)).
constexpr int kSettingsButtonX = 954;
constexpr int kSettingsButtonY = 599;

// Whether the window `id` is mapped and viewable, as xwininfo tells.
bool Viewable(const std::string& id) {
  const auto info = RunProcess({"xwininfo", "-id", id});
  return info.exit_code == 0 && info.output.find("Map State: IsViewable") != std::string::npos;
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class CloseRequestProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager_.ready()) << "openbox did not start";
    ASSERT_TRUE(install::MakeInstallationPictures(installation_.benchmark_dir()).ok());
  }

  void ClickIn(const std::string& id, int x, int y) { EXPECT_TRUE(ClickInWindow(id, x, y)); }

  testing_support::WindowManagerSession manager_;
  testing_support::TestInstallation installation_;
  ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
};

TEST_F(CloseRequestProgramTest, SettingsGoesBackToTheMainWindowAndTheMainWindowEndsTheProgram) {
  BackgroundProcess program({BinDir() + "/Vantrel25"});
  const std::string main_window = WaitForWindow(kMainWindowTitle, 60000);
  ASSERT_FALSE(main_window.empty());

  // Twice: the settings window the first request sent back opens again and
  // goes back again.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ClickIn(main_window, kSettingsButtonX, kSettingsButtonY);
    const std::string settings = WaitForWindow(kSettingsWindowTitle, 30000);
    ASSERT_FALSE(settings.empty()) << "the settings window did not open";
    EXPECT_TRUE(WaitFor([&] { return !Viewable(main_window); }));

    ASSERT_TRUE(testing_support::RequestCloseThroughManager(settings));
    EXPECT_TRUE(WaitFor([&] { return Viewable(main_window); })) << "no main window came back";
    EXPECT_TRUE(WaitFor([&] { return !Viewable(settings); }));
    EXPECT_TRUE(program.Running());
  }

  // The run state the exit button resets: a stale value must go.
  ASSERT_EQ(0, installation_.Sqlcipher("UPDATE state SET value = 'resume' WHERE key = 'status';").exit_code);
  ASSERT_TRUE(testing_support::RequestCloseThroughManager(main_window));
  EXPECT_EQ(0, program.WaitForExit(60000)) << "the program did not end";
  EXPECT_EQ("newrun\n", installation_.Sqlcipher("SELECT value FROM state WHERE key = 'status';").output);
}

}  // namespace
}  // namespace app_test
