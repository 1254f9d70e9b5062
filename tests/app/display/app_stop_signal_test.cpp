// A stop signal (SIGTERM, SIGINT, SIGHUP) to the program without a run
// closes it, also while one of its modal dialogs is open: the about box, a
// message box, the submission form, the count-down before a run. The program
// is a separate process on the test's own display; xdotool opens the
// dialogs as the user does (a key, a click) and sees them on the screen
// before the signal. The process must exit by itself with status 1 (no
// run), not end by a signal (an abort, a core), with no sanitizer report on
// its standard error, and leave the run state as it was (the sqlcipher
// shell reads it).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app_display_support.h"
#include "platform/registry.h"
#include "platform/windows_identity.h"
#include "support/test_installation.h"
#include "system/security_state.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

// The program's status when it ended without a run (see its usage text).
constexpr int kExitWithoutARun = 1;

// The one visible window whose name matches the regular expression
// `pattern`; empty when none appears within `timeout_ms`.
std::string WaitForWindowMatching(const std::string& pattern, int timeout_ms = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    const testing_support::ProcessResult found =
        RunProcess({"xdotool", "search", "--onlyvisible", "--name", pattern});
    const std::string id = Trimmed(found.output);
    if (found.exit_code == 0 && !id.empty() && id.find('\n') == std::string::npos) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::string();
}

// The names of the visible windows, one a line, for a failure's message.
std::string VisibleWindows() {
  return RunProcess({"xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"}).output;
}

// A click on the main window's picture button whose top left corner lies
// at `x`, `y` (the buttons are 220 x 50).
void ClickButton(const std::string& window, int x, int y) {
  const testing_support::ProcessResult click = RunProcess(
      {"xdotool", "mousemove", "--window", window, std::to_string(x + 110), std::to_string(y + 25), "click", "1"});
  EXPECT_EQ(0, click.exit_code) << click.errors;
}

struct DialogCase {
  const char* what;
  int signal;
  // Prepares the installation before the start.
  std::function<void(testing_support::TestInstallation&)> prepare;
  // Opens the dialog in the main window `window`.
  std::function<void(const std::string& window)> open;
  const char* title_pattern;  // the dialog's window name; null: no dialog
};

class StopSignalProgramTest : public ::testing::Test {
 protected:
  ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
};

TEST_F(StopSignalProgramTest, ASignalClosesTheProgramWhateverDialogIsOpen) {
  const auto about = [](const std::string& window) {
    ASSERT_TRUE(FocusWindow(window));
    EXPECT_EQ(0, RunProcess({"xdotool", "key", "ctrl+a"}).exit_code);
  };
  const auto view_pdf = [](const std::string& window) { ClickButton(window, 501, 585); };
  const auto submit = [](const std::string& window) { ClickButton(window, 265, 585); };
  const auto run = [](const std::string& window) { ClickButton(window, 29, 585); };
  const auto a_project = [](testing_support::TestInstallation& installation) {
    ASSERT_EQ(0, installation.Sqlcipher("INSERT INTO project (name) VALUES ('Earlier');").exit_code);
  };
  // Windows 10 with tamper protection on: the run asks first, counting down.
  const auto tamper_protection = [](testing_support::TestInstallation& installation) {
    testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(),
                                   "major_version=10\nminor_version=0\nbuild_number=19045\n");
    platform::Registry registry(installation.machine_root());
    ASSERT_TRUE(
        registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(1)).ok());
  };
  const DialogCase cases[] = {
      {"no dialog", SIGTERM, nullptr, nullptr, nullptr},
      {"the about box", SIGTERM, nullptr, about, "^Vantrel 25$"},
      {"the about box", SIGINT, nullptr, about, "^Vantrel 25$"},
      {"the about box", SIGHUP, nullptr, about, "^Vantrel 25$"},
      {"a message box", SIGTERM, nullptr, view_pdf, "^Error$"},
      {"a message box", SIGHUP, nullptr, view_pdf, "^Error$"},
      {"the submission form", SIGINT, a_project, submit, "^Submit$"},
      {"the count-down before a run", SIGTERM, tamper_protection, run, "^Tamper Protection"},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(c.signal));
    testing_support::TestInstallation installation;
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation.benchmark_dir()).ok());
    // The windows are drawn from the installation's pictures.
    ASSERT_TRUE(install::MakeInstallationPictures(installation.benchmark_dir()).ok());
    if (c.prepare) c.prepare(installation);
    const std::string projects = installation.Sqlcipher("SELECT count(*) FROM project;").output;
    const std::string errors = installation.dir() + "/program.err";
    BackgroundProcess program({BinDir() + "/Vantrel25"}, errors);
    const std::string window = WaitForWindow(kMainWindowTitle, 60000);
    ASSERT_FALSE(window.empty()) << testing_support::ReadTextFile(errors);
    if (c.open) {
      c.open(window);
      ASSERT_FALSE(WaitForWindowMatching(c.title_pattern).empty())
          << VisibleWindows() << RunProcess({"xdotool", "getwindowgeometry", window}).output
          << testing_support::ReadTextFile(errors);
    }
    ASSERT_TRUE(program.Signal(c.signal));
    int signal = -1;
    EXPECT_EQ(kExitWithoutARun, program.WaitForExit(120000, &signal));
    EXPECT_EQ(0, signal);
    const std::string said = testing_support::ReadTextFile(errors);
    for (const char* report : {"Sanitizer", "runtime error", "munmap_chunk", "free(): ", "Gtk-CRITICAL"}) {
      EXPECT_EQ(std::string::npos, said.find(report)) << said;
    }
    EXPECT_EQ("newrun\n", installation.Sqlcipher("SELECT value FROM state WHERE key = 'status';").output);
    EXPECT_EQ(projects, installation.Sqlcipher("SELECT count(*) FROM project;").output);
  }
}

}  // namespace
}  // namespace app_test
