// The settings window's keyboard order as a user meets it: real Tab and
// Shift+Tab key strokes from xdotool, on a bare X server and under a window
// manager (openbox), with the pointer parked where no window is. Judged by
// the control holding the focus after each stroke, xdotool telling that the
// window holds the keyboard, and xwd's screenshot showing a mark on each
// control while it has the focus.

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/slider.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/display/app_display_support.h"
#include "app/main_frame_display/window_checks.h"
#include "app/settings_frame_fixture.h"
#include "support/machine_load.h"
#include "support/process.h"
#include "support/screen_support.h"
#include "support/window_manager_session.h"

namespace app_test {
namespace {

using app::SettingsFrame;
using Tab = SettingsFrame::Tab;

struct SweepCase {
  const char* name;
  int tab_id;
  Tab tab;
  bool under_openbox;
};

std::string RunTool(const std::vector<std::string>& argv) {
  const testing_support::ProcessResult run = testing_support::RunProcess(argv);
  EXPECT_EQ(run.exit_code, 0) << argv[0] << " " << argv[1] << ": " << run.errors;
  return Trimmed(run.output);
}

// The root window's id in decimal, as xdotool prints window ids.
std::string RootWindowId() {
  const std::string info = RunTool({"xwininfo", "-root"});
  const size_t at = info.find("Window id: ");
  if (at == std::string::npos) return std::string();
  return std::to_string(std::stoul(info.substr(at + 11), nullptr, 16));
}

// The window under the pointer, as xdotool reports it.
std::string WindowUnderPointer() {
  std::istringstream in(RunTool({"xdotool", "getmouselocation", "--shell"}));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("WINDOW=", 0) == 0) return line.substr(7);
  }
  return std::string();
}

// Moves the pointer to a corner of the screen where no window is; false
// when every corner is covered.
bool ParkPointerAwayFromWindows() {
  const display_test::Geometry screen = display_test::RootWindow();
  const std::string root = RootWindowId();
  for (const wxPoint& corner : {wxPoint(screen.width - 1, screen.height - 1), wxPoint(0, screen.height - 1),
                                wxPoint(screen.width - 1, 0), wxPoint(0, 0)}) {
    RunTool({"xdotool", "mousemove", "--sync", std::to_string(corner.x), std::to_string(corner.y)});
    if (!root.empty() && WindowUnderPointer() == root) return true;
  }
  return false;
}

// Pixels of `box` (on the screen) that differ between the two screenshots.
int ChangedPixels(const wxImage& one, const wxImage& other, const wxRect& box) {
  int changed = 0;
  for (int y = box.y; y <= box.GetBottom(); ++y) {
    for (int x = box.x; x <= box.GetRight(); ++x) {
      if (!window_checks::OnScreen(one, wxPoint(x, y)) || !window_checks::OnScreen(other, wxPoint(x, y))) continue;
      changed += window_checks::At(one, x, y).Near(window_checks::At(other, x, y), 24) ? 0 : 1;
    }
  }
  return changed;
}

class SettingsTabOrderTest : public SettingsFrameTest, public ::testing::WithParamInterface<SweepCase> {
 protected:
  void SetUp() override {
    SettingsFrameTest::SetUp();
    if (GetParam().under_openbox) {
      manager_ = std::make_unique<testing_support::WindowManagerSession>();
      ASSERT_TRUE(manager_->ready()) << "openbox did not start";
    }
  }
  void TearDown() override {
    // Off the screen at once: the toolkit deletes a closed window only when
    // idle, and the next case looks for its own window by the same title.
    if (frame_ != nullptr) frame_->Hide();
    SettingsFrameTest::TearDown();
    manager_.reset();
  }

  // A bound for one wait, stretched with the machine's load.
  static int WaitBound(int seconds) { return testing_support::LoadScaledSeconds(seconds) * 1000; }

  // The controls Tab should reach on the shown tab: the window's own
  // controls (not the read-only meter line) and, for each listed item, its
  // check button or, when the item cannot be used here, its info picture.
  std::set<const wxWindow*> ExpectedStops() const {
    std::set<const wxWindow*> stops;
    for (int id : {SettingsFrame::kBackButtonId, SettingsFrame::kExitButtonId, SettingsFrame::kIterationsSliderId,
                   SettingsFrame::kIterationsFieldId, SettingsFrame::kConditioningButtonId,
                   SettingsFrame::kIdleTasksButtonId, SettingsFrame::kEnergyButtonId, SettingsFrame::kRequiredTabId,
                   SettingsFrame::kRecommendedTabId, SettingsFrame::kOptionalTabId}) {
      stops.insert(frame_->FindWindow(id));
    }
    stops.insert(ProjectNameField());
    const size_t listed = frame_->GetListedItemNames(frame_->GetSelectedTab()).size();
    for (int row = 0; row < static_cast<int>(listed) && row < SettingsFrame::kItemRows; ++row) {
      stops.insert(frame_->IsRowEnabled(row) ? frame_->FindWindow(SettingsFrame::kFirstItemCheckId + row)
                                             : frame_->FindWindow(SettingsFrame::kFirstItemInfoId + row));
    }
    return stops;
  }

  // The control that holds the focus, or the stop that holds it (a tab's
  // caption is part of its tab).
  static const wxWindow* FocusedStop(const std::set<const wxWindow*>& stops) {
    const wxWindow* focus = wxWindow::FindFocus();
    for (const wxWindow* w = focus; w != nullptr; w = w->GetParent()) {
      if (stops.count(w) != 0) return w;
    }
    return focus;
  }

  // Presses `key` once (real X events) and gives the focus time to move.
  void Press(const std::string& key) {
    const wxWindow* before = wxWindow::FindFocus();
    RunTool({"xdotool", "key", key});
    display_test::WaitUntil([before] { return wxWindow::FindFocus() != before; }, WaitBound(3));
    // The newly focused control paints its mark.
    display_test::Pump(150);
  }

  static std::string Name(const wxWindow* control) {
    return control == nullptr ? std::string("nothing") : window_checks::Describe(control);
  }

  std::unique_ptr<testing_support::WindowManagerSession> manager_;
};

// Every shown control of the shown tab exactly once a round, Back, exit and
// the tab captions among them, never a blank row or the meter line, a mark
// on each while it has the focus, and Shift+Tab the same round backwards.
TEST_P(SettingsTabOrderTest, TabReachesEachShownControlOnceAndShiftTabGoesBack) {
  SettingsFrame* frame = MakeFrame();
  frame->LoadSettings(0);
  frame->Show();
  ASSERT_TRUE(display_test::WaitUntil([frame] { return frame->IsShownOnScreen(); }, WaitBound(10)));
  const std::string id = WaitForWindow(frame->GetTitle().utf8_string(), WaitBound(30));
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(ParkPointerAwayFromWindows()) << "every corner of the screen is under a window";
  Click(GetParam().tab_id);
  ASSERT_EQ(frame->GetSelectedTab(), GetParam().tab);
  ASSERT_TRUE(FocusWindow(id));
  ASSERT_TRUE(display_test::WaitUntil([&id] { return FocusedWindow() == id; }, WaitBound(10)))
      << "the window does not hold the keyboard: " << FocusedWindow();

  const std::set<const wxWindow*> stops = ExpectedStops();
  wxWindow* back = frame->FindWindow(SettingsFrame::kBackButtonId);
  back->SetFocus();
  ASSERT_TRUE(display_test::WaitUntil([back] { return wxWindow::FindFocus() == back; }, WaitBound(10)));
  display_test::Pump(300);

  // One round forwards: as many strokes as there are stops brings the
  // focus back to Back.
  std::vector<const wxWindow*> forward;
  std::vector<wxImage> screens;
  std::string walk;
  for (size_t press = 0; press < stops.size(); ++press) {
    Press("Tab");
    forward.push_back(FocusedStop(stops));
    screens.push_back(window_checks::Screen());
    walk += "\n  " + Name(forward.back());
  }
  EXPECT_EQ(forward.back(), back) << "Tab went:" << walk;
  const std::set<const wxWindow*> reached(forward.begin(), forward.end());
  EXPECT_EQ(reached.size(), forward.size()) << "Tab reached a control twice in a round; it went:" << walk;
  for (const wxWindow* stop : stops) {
    EXPECT_EQ(reached.count(stop), 1u) << "Tab never reached " << Name(stop) << "; it went:" << walk;
  }
  for (const wxWindow* control : forward) {
    EXPECT_EQ(stops.count(control), 1u) << "Tab reached " << Name(control) << "; it went:" << walk;
  }

  // A mark shows where the focus is: each control looks different while it
  // has the focus than once the next stroke took it away.
  for (size_t i = 0; i < forward.size(); ++i) {
    if (forward[i] == nullptr || stops.count(forward[i]) == 0) continue;
    const wxImage& focused = screens[i];
    const wxImage& after = screens[(i + 1) % screens.size()];
    const wxRect box = wxRect(forward[i]->GetScreenPosition(), forward[i]->GetSize()).Inflate(2);
    EXPECT_GT(ChangedPixels(focused, after, box), 10) << Name(forward[i]) << " shows no focus mark";
  }

  // Shift+Tab walks the same round the other way.
  std::vector<const wxWindow*> backward;
  std::string back_walk;
  for (size_t press = 0; press < stops.size(); ++press) {
    Press("shift+Tab");
    backward.push_back(FocusedStop(stops));
    back_walk += "\n  " + Name(backward.back());
  }
  std::vector<const wxWindow*> expected(forward.rbegin() + 1, forward.rend());
  expected.push_back(back);
  EXPECT_EQ(backward, expected) << "Tab went:" << walk << "\nShift+Tab went:" << back_walk;
  EXPECT_EQ(FocusedWindow(), id) << "the window lost the keyboard";
}

const SweepCase kSweeps[] = {
    {"RequiredBare", SettingsFrame::kRequiredTabId, Tab::kRequired, false},
    {"RecommendedBare", SettingsFrame::kRecommendedTabId, Tab::kRecommended, false},
    {"OptionalBare", SettingsFrame::kOptionalTabId, Tab::kOptional, false},
    {"RequiredOpenbox", SettingsFrame::kRequiredTabId, Tab::kRequired, true},
    {"RecommendedOpenbox", SettingsFrame::kRecommendedTabId, Tab::kRecommended, true},
    {"OptionalOpenbox", SettingsFrame::kOptionalTabId, Tab::kOptional, true},
};
INSTANTIATE_TEST_SUITE_P(Tabs, SettingsTabOrderTest, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

}  // namespace
}  // namespace app_test
