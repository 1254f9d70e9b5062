#pragma once
// What the roads a user takes through the real program share: the program
// on the test's own display, on a bare X server or under a window manager
// (openbox), an installation with the scenarios and the window pictures,
// the program's folder and a quick clock; waits whose bounds grow with the
// machine's load, and the pointer parked off every window so that it
// decides nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_display_support.h"
#include "support/machine_load.h"
#include "support/screen_support.h"
#include "support/test_installation.h"
#include "support/window_manager_session.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace app_test {

// `base_ms` stretched by how busy the machine is: the program, and a whole
// run above all, take that much longer beside other suites.
inline int LoadScaled(int base_ms) { return static_cast<int>(base_ms * testing_support::MachineSlowness()); }

// The bound follows the load as the wait goes on: a machine that grows busy
// meanwhile (the load over a minute lags behind) slows what is waited for.
inline bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000) {
  const auto start = std::chrono::steady_clock::now();
  double slowness = testing_support::MachineSlowness();
  while (!done()) {
    slowness = std::max(slowness, testing_support::MachineSlowness());
    if (std::chrono::steady_clock::now() - start >= std::chrono::duration<double, std::milli>(timeout_ms * slowness)) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

inline bool Shown(const std::string& title) {
  return !Trimmed(testing_support::RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
                      .output)
              .empty();
}

// `title` as a pattern for xdotool's search that matches it alone.
inline std::string Escaped(const std::string& title) {
  std::string pattern = "^";
  for (char c : title) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

// The one shown window whose name matches `pattern`, other than `except`;
// empty when there is none, or more than one.
inline std::string ShownWindowNamed(const std::string& pattern, const std::string& except = std::string()) {
  std::istringstream ids(testing_support::RunProcess({"xdotool", "search", "--onlyvisible", "--name", pattern}).output);
  std::vector<std::string> others;
  for (std::string id; ids >> id;) {
    if (id != except) others.push_back(id);
  }
  return others.size() == 1 ? others.front() : std::string();
}

// The same, waited for; empty when none comes within the bound.
inline std::string WaitForWindowNamed(const std::string& pattern, const std::string& except = std::string()) {
  std::string found;
  WaitFor([&] {
    found = ShownWindowNamed(pattern, except);
    return !found.empty();
  });
  return found;
}

// Whether the window `id` is off the screen (closed or hidden).
inline bool Gone(const std::string& id) {
  return testing_support::RunProcess({"xwininfo", "-id", id}).output.find("IsViewable") == std::string::npos;
}

// xdotool with these arguments (real key events); false when it failed.
inline bool Key(const std::vector<std::string>& keys) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return testing_support::RunProcess(argv).exit_code == 0;
}

// With VANTREL_KEEP_SCREENS naming a folder, the whole screen goes there
// as a picture (xwd's, converted by ImageMagick) for a person to look at.
inline void KeepScreen(const std::string& what) {
  const char* folder = std::getenv("VANTREL_KEEP_SCREENS");
  if (folder == nullptr) return;
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.xwd");
  if (testing_support::RunProcess({"xwd", "-root", "-silent", "-out", file}).exit_code != 0) return;
  testing_support::RunProcess({"convert", "xwd:" + file, std::string(folder) + "/" + what + ".png"});
}

// The pointer in the screen's lower right corner, off every window.
inline void ParkPointer() {
  EXPECT_EQ(0, testing_support::RunProcess({"xdotool", "mousemove", "--sync", "1023", "767"}).exit_code);
}

// Middles of the main window's buttons, in its client area.
constexpr int kRunButtonX = 89, kRunButtonY = 600;
constexpr int kSubmitButtonX = 325, kSubmitButtonY = 600;
constexpr int kViewPdfButtonX = 561, kViewPdfButtonY = 600;
constexpr int kSettingsButtonX = 954, kSettingsButtonY = 599;
constexpr int kExitButtonX = 994, kExitButtonY = 15;

// Where xwininfo finds the window `id` and how large it is.
inline display_test::Geometry Place(const std::string& id) {
  display_test::Geometry g;
  std::istringstream in(testing_support::RunProcess({"xwininfo", "-id", id}).output);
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
inline bool ButtonsDrawn(const std::string& id) {
  const display_test::Geometry main = Place(id);
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.xwd");
  // A window that changes meanwhile may spoil a dump: the next look decides.
  if (testing_support::RunProcess({"xwd", "-root", "-silent", "-out", file}).exit_code != 0) return false;
  const testing_support::ProcessResult read = testing_support::RunProcess(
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

// Whether the window `id` has drawn itself: of five points across it, one
// is not the black of a window mapped but not drawn yet. For the pictures
// kept for a person.
inline bool WindowDrawn(const std::string& id) {
  const display_test::Geometry place = Place(id);
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.xwd");
  if (testing_support::RunProcess({"xwd", "-root", "-silent", "-out", file}).exit_code != 0) return false;
  std::vector<std::string> argv = {"python3", testing_support::SourceDir() + "/tests/support/xwd_pixels.py", file};
  for (int i = 1; i <= 5; ++i) {
    argv.push_back(std::to_string(place.x + place.width * i / 6) + "," + std::to_string(place.y + place.height * i / 6));
  }
  const testing_support::ProcessResult read = testing_support::RunProcess(argv);
  std::istringstream in(read.output);
  int width = 0, height = 0;
  if (read.exit_code != 0 || !(in >> width >> height)) return false;
  for (display_test::Rgb point; in >> point.r >> point.g >> point.b;) {
    if (!point.Near(display_test::Rgb{}, 8)) return true;
  }
  return false;
}

// A road's parameter that is only whether openbox runs.
inline bool UnderOpenbox(bool under_openbox) { return under_openbox; }

// A table of roads, each on a bare server or under openbox, as `Param`
// says through UnderOpenbox(const Param&).
template <typename Param>
class ProgramRoadTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    if (UnderOpenbox(this->GetParam())) {
      manager_ = std::make_unique<testing_support::WindowManagerSession>();
      ASSERT_TRUE(manager_->ready()) << "openbox did not start";
    }
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_.benchmark_dir()).ok());
    ASSERT_TRUE(install::MakeInstallationPictures(installation_.benchmark_dir()).ok());
  }

  // The plan without its reboot: the process that starts a run ends it.
  void LeaveOutTheReboot() {
    ASSERT_EQ(0, installation_.Sqlcipher("DELETE FROM aggregation WHERE type = 'reboot';").exit_code);
  }

  // A run's end: its result window, which takes the keyboard, is closed
  // with Escape. The new main window's id; empty when the end never came,
  // and then run_end_missed_ says which step of it did not.
  std::string AwaitRunEnd(const std::string& old_main_window) {
    run_end_missed_.clear();
    // The end is the new main window and the result window over it, both
    // within the whole run's bound: a window of the result's title shown
    // earlier in the run is not its end.
    std::string main_window, result;
    const bool ended = WaitFor(
        [&] {
          main_window = ShownWindowNamed(Escaped(kMainWindowTitle), old_main_window);
          result = main_window.empty() ? std::string() : ShownWindowNamed(Escaped(kResultTitle));
          return !result.empty();
        },
        240000);
    if (!ended) {
      return Missed(main_window.empty() ? "no new main window came" : "a new main window came, but no result window");
    }
    if (!WaitFor([&] { return ButtonsDrawn(main_window); })) return Missed("the new main window drew no buttons");
    if (!FocusWindow(result)) return Missed("the result window would not take the keyboard");
    testing_support::RunProcess({"xdotool", "key", "Escape"});
    if (!WaitFor([&] { return !Shown(kResultTitle); })) return Missed("Escape did not close the result window");
    return main_window;
  }

  // The result window's title on the test installation.
  static constexpr const char* kResultTitle = "Vantrel 25";

  std::unique_ptr<testing_support::WindowManagerSession> manager_;
  testing_support::TestInstallation installation_;
  std::string run_end_missed_;
  testing_support::ScopedEnv time_scale_{"VANTREL_TIME_SCALE", "10"};
  testing_support::ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", testing_support::BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  testing_support::ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};

 private:
  std::string Missed(const std::string& what) {
    run_end_missed_ = what;
    return std::string();
  }
};

}  // namespace app_test
