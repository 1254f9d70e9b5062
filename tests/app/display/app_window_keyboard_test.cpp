// The roads a user takes from the real program's main window, on a bare X
// server and under a window manager (openbox), with the pointer parked off
// every window so that it decides nothing: the main window has the keyboard
// once shown at start-up; Ctrl+A opens the about box with the keyboard and
// Escape closes it; the Submit Results button opens the submit form with
// the keyboard and Escape cancels it; the settings button shows the
// settings window with the keyboard and Escape goes back. After each the
// main window has the keyboard again. Tab takes the main window's buttons
// in reading order (each showing a mark, in the pictures kept for a
// person), and Return or Space presses each:
// the run's count-down, the submit form, View PDF's and help's openers,
// the about box, the settings window, the program's end. Ctrl+Shift+? opens
// the about box from the main and the settings window, as one chord and
// as keys pressed one by one. The focus is read with xdotool, the stacking
// order with xprop or xwininfo; every wait
// has a bound that grows with the machine's load.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/tables/project.h"
#include "platform/registry.h"
#include "platform/windows_identity.h"
#include "program_road_fixture.h"
#include "support/stacking_order.h"
#include "system/security_state.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

// The about box and the settings window carry the benchmark's name.
constexpr const char* kBenchmarkTitle = "Vantrel 25";

class WindowKeyboardRoadTest : public ProgramRoadTest<bool> {
 protected:
  void SetUp() override {
    ProgramRoadTest<bool>::SetUp();
    // A finished project, for the Submit Results button to open its form.
    ASSERT_EQ(0, installation_.OpenDatabase());
    EXPECT_GT(core::CreateProject("Earlier run", 1, "CMP", false, false), 0);
    core::CloseDatabase();
    // The desktop's opener writes down what it was given and finds no
    // program for it (its status 3): the program says so in a box.
    testing_support::WriteTextFile(opener_.File("xdg-open"),
                                   "#!/bin/sh\necho \"$1\" >> \"" + opened_ + "\"\nexit 3\n");
    ASSERT_EQ(0, ::chmod(opener_.File("xdg-open").c_str(), 0755));
  }

  // The program, started with the pointer parked; the main window's id once
  // it is shown with the keyboard and its buttons drawn.
  std::string StartProgram(std::unique_ptr<BackgroundProcess>* program) {
    ParkPointer();
    *program = std::make_unique<BackgroundProcess>(std::vector<std::string>{BinDir() + "/Vantrel25"}, errors_);
    const std::string main_window = WaitForWindow(kMainWindowTitle, LoadScaled(60000));
    EXPECT_FALSE(main_window.empty()) << testing_support::ReadTextFile(errors_);
    if (main_window.empty()) return main_window;
    EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; }))
        << "the main window did not take the keyboard at start-up";
    EXPECT_TRUE(WaitFor([&] { return ButtonsDrawn(main_window); })) << "the main window drew no buttons";
    return main_window;
  }

  std::string Opened() const { return testing_support::ReadTextFile(opened_); }

  testing_support::TempDir opener_;
  ScopedEnv path_{"PATH", opener_.path() + ":" + std::string(std::getenv("PATH"))};
  const std::string opened_ = opener_.File("opened");
  const std::string errors_ = installation_.dir() + "/program.err";
};

TEST_P(WindowKeyboardRoadTest, EachWindowReachedFromTheMainWindowTakesTheKeyboardAndGivesItBack) {
  std::unique_ptr<BackgroundProcess> program;
  const std::string main_window = StartProgram(&program);
  ASSERT_FALSE(main_window.empty());

  struct Road {
    const char* what;
    std::function<bool()> open;  // real key or mouse events on the main window
    const char* closing_key;
  } roads[] = {
      {"Ctrl+A: the about box", [] { return Key({"key", "ctrl+a"}); }, "Escape"},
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
  EXPECT_EQ(0, program->WaitForExit(LoadScaled(60000)));
}

// Tab from the exit button (the last stop, reached by Shift+Tab) takes the
// main window's buttons in reading order, and Return (Space on one of
// them) presses the one that has the focus: what it opens comes up with
// the keyboard, and once closed by the keyboard the keyboard is back in the
// main window on the same button: the same key opens the same window again
// (the settings window, in the main window's place, is left by Escape and
// then by its Back button pressed by Return), and the next Tab goes on from
// there, up to the exit button, where Return ends the program.
TEST_P(WindowKeyboardRoadTest, TabTakesTheMainWindowsButtonsInReadingOrderAndReturnPressesEach) {
  // Before Windows 11 with tamper protection on, Run asks first.
  testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(),
                                 "major_version=10\nminor_version=0\nbuild_number=19045\n");
  platform::Registry registry(installation_.machine_root());
  ASSERT_TRUE(registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(1)).ok());

  std::unique_ptr<BackgroundProcess> program;
  const std::string main_window = StartProgram(&program);
  ASSERT_FALSE(main_window.empty());
  // The round starts from the last stop, the exit button: Shift+Tab goes
  // round backwards to it, wherever the keyboard rests at start-up.
  ASSERT_TRUE(Key({"key", "shift+Tab"}));
  const std::string server = GetParam() ? "openbox-" : "bare-";

  struct Stop {
    const char* what;
    const char* key;                // what presses it
    std::string opens;              // the name of the window it opens, a pattern
    // What closes it the first time and the second: xdotool's key names.
    std::vector<std::string> closing[2];
    const char* opener_given;       // what the desktop's opener was given; null: nothing
  } stops[] = {
      {"Run Benchmark", "Return", "^Tamper Protection", {{"Escape"}, {"Escape"}}, nullptr},
      {"Submit Results", "Return", Escaped("Submit"), {{"Escape"}, {"Escape"}}, nullptr},
      {"View PDF", "Return", Escaped("Error"), {{"Return"}, {"Return"}}, nullptr},
      {"about", "space", Escaped(kBenchmarkTitle), {{"Escape"}, {"Escape"}}, nullptr},
      {"help", "Return", Escaped("Error"), {{"Return"}, {"Return"}}, "https://"},
      // The settings window opens with the keyboard on its Back button
      // (underlined in the pictures kept): Return presses it.
      {"settings", "Return", Escaped(kBenchmarkTitle), {{"Escape"}, {"Return"}}, nullptr},
  };
  for (Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; })) << "the main window lost the keyboard";
    ASSERT_TRUE(Key({"key", "Tab"}));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "opened by Tab's stop" : "opened again from where the keyboard came back");
      const std::string step = "main-window-tab-" + server + stop.what + (round == 0 ? "" : "-again");
      // The mark on the button is for a person to see in the pictures
      // kept; what the key then opens tells which button had the focus.
      if (std::getenv("VANTREL_KEEP_SCREENS") != nullptr) WaitFor([&] { return ButtonsDrawn(main_window); });
      KeepScreen(step);
      const std::string opened_before = Opened();
      ASSERT_TRUE(Key({"key", stop.key}));
      const std::string window = WaitForWindowNamed(stop.opens, main_window);
      ASSERT_FALSE(window.empty()) << stop.key << " opened no window named " << stop.opens;
      EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == window; })) << "the window never took the keyboard";
      if (stop.opener_given != nullptr) {
        const std::string given = Opened().substr(opened_before.size());
        EXPECT_NE(std::string::npos, given.find(stop.opener_given)) << "the opener was given: " << given;
      }
      // Not of the run's count-down, which would run out meanwhile and
      // start the run.
      if (std::getenv("VANTREL_KEEP_SCREENS") != nullptr && &stop != &stops[0]) {
        WaitFor([&] { return WindowDrawn(window); });
        KeepScreen(step + "-opened");
      }
      for (const std::string& key : stop.closing[round]) EXPECT_TRUE(Key({"key", key}));
      EXPECT_TRUE(WaitFor([&] { return Gone(window); }))
          << "the keys did not close the window";
      EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; }))
          << "the main window did not get the keyboard back";
    }
  }
  // The next stop after the settings button is the exit button.
  ASSERT_TRUE(Key({"key", "Tab"}));
  KeepScreen("main-window-tab-" + server + "exit-after-settings");
  ASSERT_TRUE(Key({"key", "Return"}));
  EXPECT_EQ(0, program->WaitForExit(LoadScaled(60000))) << "Return after the settings button's Tab did not end the "
                                                            "program";
}

// Return on the exit button, the last stop, reached by Shift+Tab from
// where the keyboard rests at start-up, ends the program.
TEST_P(WindowKeyboardRoadTest, ReturnOnTheExitButtonReachedByShiftTabEndsTheProgram) {
  std::unique_ptr<BackgroundProcess> program;
  const std::string again = StartProgram(&program);
  ASSERT_FALSE(again.empty());
  ASSERT_TRUE(Key({"key", "shift+Tab"}));
  KeepScreen(std::string("main-window-tab-") + (GetParam() ? "openbox-" : "bare-") + "exit");
  ASSERT_TRUE(Key({"key", "Return"}));
  EXPECT_EQ(0, program->WaitForExit(LoadScaled(60000))) << "Return on the exit button did not end the program";
}

// Ctrl+Shift+? (the accelerator table's key 63 with Ctrl and Shift) opens
// the about box from the main window and from the settings window, pressed
// as one chord and as keys pressed one by one (Shift and the "/" key that
// types "?"); Escape closes it and the window has the keyboard again.
TEST_P(WindowKeyboardRoadTest, CtrlShiftQuestionMarkOpensTheAboutBoxFromTheMainWindowAndSettings) {
  std::unique_ptr<BackgroundProcess> program;
  const std::string main_window = StartProgram(&program);
  ASSERT_FALSE(main_window.empty());
  const std::vector<std::vector<std::string>> strokes = {
      {"key", "ctrl+shift+question"},
      {"keydown", "ctrl", "keydown", "shift", "keydown", "slash", "keyup", "slash", "keyup", "shift", "keyup", "ctrl"},
  };
  auto about_from = [&](const std::string& window, const char* where) {
    for (const std::vector<std::string>& stroke : strokes) {
      SCOPED_TRACE(std::string(where) + ": xdotool " + stroke[0] + " " + stroke[1]);
      ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == window; })) << "the window lost the keyboard";
      ASSERT_TRUE(Key(stroke));
      const std::string about = WaitForWindowNamed(Escaped(kBenchmarkTitle), window);
      ASSERT_FALSE(about.empty()) << "no about box";
      EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == about; })) << "the about box never took the keyboard";
      EXPECT_TRUE(Key({"key", "Escape"}));
      EXPECT_TRUE(WaitFor([&] { return Gone(about); }))
          << "Escape did not close the about box";
    }
  };
  about_from(main_window, "the main window");

  ASSERT_TRUE(ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY));
  ParkPointer();
  const std::string settings = WaitForWindowNamed(Escaped(kBenchmarkTitle));
  ASSERT_FALSE(settings.empty()) << "the settings window never came";
  about_from(settings, "the settings window");
  ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == settings; })) << "the settings window lost the keyboard";
  EXPECT_TRUE(Key({"key", "Escape"}));
  ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == main_window; })) << "Escape did not go back";
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program->WaitForExit(LoadScaled(60000)));
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, WindowKeyboardRoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnderOpenbox" : "OnABareServer");
                         });

}  // namespace
}  // namespace app_test
