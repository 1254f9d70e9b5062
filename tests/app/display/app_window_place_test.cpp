// Where and how the real program's windows stand, on a bare X server and
// under a window manager (openbox) that frames them, driven by real pointer
// and key events (xdotool): the main window opens with its whole frame on
// the 1024 x 768 screen; dragged by its face, it keeps the pressed point
// under the pointer drag after drag, whatever frame the manager adds; the
// settings window then opens in its place but with its whole frame on the
// screen, its buttons in reach, follows the pointer as well, and the main
// window comes back where the settings went, on the screen. A drag keeps
// the pressed point under the pointer on every road: a program just
// started, after Settings, after a run. The run's count-down is first
// mapped at the size and place it keeps (a watcher of its own structure
// events); the fixed windows tell the manager they can be moved,
// minimised and closed, no more. Positions are read with xwininfo, the
// manager's frame and the windows' hints with xprop.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/windows_identity.h"
#include "program_road_fixture.h"
#include "support/map_watcher.h"
#include "system/security_state.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;

// The settings window carries the benchmark's name.
constexpr const char* kSettingsTitle = "Vantrel 25";
// Points of the main and the settings window's faces away from every
// control, in their client areas.
constexpr display_test::Point kMainFace{300, 45};
constexpr display_test::Point kSettingsFace{250, 60};
// The pointer's way in each drag of the main window.
constexpr display_test::Point kDrags[] = {{20, 40}, {-10, 30}, {0, 0}};
// The settings window's Back button, in its client area.
constexpr int kBackButtonX = 60, kBackButtonY = 112;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The window's frame on the screen: its client area as xwininfo finds it,
// grown by the frame the manager says it drew around it
// (_NET_FRAME_EXTENTS: left, right, top, bottom; none on a bare server).
struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;
};
std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << "(" << f.left << ", " << f.top << ") to (" << f.right << ", " << f.bottom << ")";
}

Frame FrameOf(const std::string& id) {
  const display_test::Geometry client = Place(id);
  int extents[4] = {0, 0, 0, 0};
  const std::string said = RunProcess({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).output;
  const size_t equals = said.find('=');
  if (equals != std::string::npos) {
    std::istringstream in(said.substr(equals + 1));
    char comma = 0;
    in >> extents[0] >> comma >> extents[1] >> comma >> extents[2] >> comma >> extents[3];
  }
  return Frame{client.x - extents[0], client.y - extents[2], client.x + client.width + extents[1],
               client.y + client.height + extents[3]};
}

// Whether the whole frame lies on the screen; one wider than the screen
// must at least have its left edge, one taller its top, on the screen's.
bool OnScreen(const Frame& f) {
  const bool across = f.right - f.left > kScreenWidth ? f.left == 0 : f.left >= 0 && f.right <= kScreenWidth;
  const bool down = f.bottom - f.top > kScreenHeight ? f.top == 0 : f.top >= 0 && f.bottom <= kScreenHeight;
  return across && down;
}

// The pointer's place on the screen, as xdotool reads it.
display_test::Point Pointer() {
  std::istringstream in(RunProcess({"xdotool", "getmouselocation", "--shell"}).output);
  display_test::Point at{-1, -1};
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("X=", 0) == 0) at.x = std::atoi(line.c_str() + 2);
    if (line.rfind("Y=", 0) == 0) at.y = std::atoi(line.c_str() + 2);
  }
  return at;
}

// The program's roads through its windows, on either server as `Param`
// says (UnderOpenbox).
template <typename Param>
class WindowRoadTest : public ProgramRoadTest<Param> {
 protected:
  // The program, started with the pointer parked; the main window's id once
  // its buttons are drawn.
  std::string StartProgram() {
    ParkPointer();
    program_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{BinDir() + "/Vantrel25"}, errors_);
    const std::string main_window = WaitForWindow(kMainWindowTitle, LoadScaled(60000));
    EXPECT_FALSE(main_window.empty()) << testing_support::ReadTextFile(errors_);
    if (!main_window.empty()) {
      EXPECT_TRUE(WaitFor([&] { return ButtonsDrawn(main_window); })) << "the main window drew no buttons";
    }
    return main_window;
  }

  // Presses on the window's face at `face`, moves the pointer by `move` in
  // two steps and lets go: the point pressed is under the pointer (within a
  // pixel), so the client area has moved by `move` and no more.
  void DragByTheFace(const std::string& id, const display_test::Point& face, const display_test::Point& move) {
    SCOPED_TRACE(testing::Message() << "a drag by " << move.x << ", " << move.y);
    const display_test::Geometry before = Place(id);
    const int x = before.x + face.x, y = before.y + face.y;
    ASSERT_EQ(0, RunProcess({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1",
                             "mousemove", std::to_string(x + move.x / 2), std::to_string(y + move.y / 2), "sleep",
                             "0.2", "mousemove", std::to_string(x + move.x), std::to_string(y + move.y), "sleep", "0.2",
                             "mouseup", "1"})
                     .exit_code);
    display_test::Geometry after;
    display_test::Point pointer;
    const bool followed = WaitFor(
        [&] {
          after = Place(id);
          pointer = Pointer();
          return std::abs(after.x + face.x - pointer.x) <= 1 && std::abs(after.y + face.y - pointer.y) <= 1;
        },
        10000);
    EXPECT_TRUE(followed) << "the client area went from (" << before.x << ", " << before.y << ") to (" << after.x
                          << ", " << after.y << "); the point pressed is now at (" << after.x + face.x << ", "
                          << after.y + face.y << "), the pointer at (" << pointer.x << ", " << pointer.y << ")";
  }

  // Opens Settings from the main window and closes it with Escape: the main
  // window is back and drawn.
  void OpenAndCloseSettings(const std::string& main_window) {
    ASSERT_TRUE(ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY));
    ParkPointer();
    const std::string settings = WaitForWindowNamed(Escaped(kSettingsTitle), main_window);
    ASSERT_FALSE(settings.empty()) << "the settings window never came";
    WaitFor([&] { return WindowDrawn(settings); });
    ASSERT_TRUE(FocusWindow(settings));
    ASSERT_TRUE(Key({"key", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return Gone(settings) && !Gone(main_window); }))
        << "Escape did not bring the main window back";
    ASSERT_TRUE(WaitFor([&] { return ButtonsDrawn(main_window); })) << "the main window came back undrawn";
  }

  // A picture of the screen for a person, named by the server and `what`.
  void Keep(const std::string& what) const {
    KeepScreen(std::string(UnderOpenbox(this->GetParam()) ? "openbox-" : "bare-") + what);
  }

  std::unique_ptr<BackgroundProcess> program_;
  const std::string errors_ = this->installation_.dir() + "/program.err";
};

using WindowPlaceRoadTest = WindowRoadTest<bool>;

TEST_P(WindowPlaceRoadTest, DraggedByItsFaceTheMainWindowFollowsThePointerAndEveryWindowOpensOnTheScreen) {
  const std::string main_window = StartProgram();
  ASSERT_FALSE(main_window.empty());
  Keep("place-main-opened");
  EXPECT_TRUE(OnScreen(FrameOf(main_window))) << "the main window opened at " << FrameOf(main_window);

  // Each drag presses on the face, moves the pointer in two steps and
  // lets go: the point pressed stays under the pointer, so the client area
  // moves by the pointer's way and no more.
  for (const display_test::Point& move : kDrags) DragByTheFace(main_window, kMainFace, move);
  Keep("place-main-dragged");
  ParkPointer();

  // Dragged down, the main window leaves too little room below for the
  // taller settings window to open in its place.
  ASSERT_TRUE(ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY));
  ParkPointer();
  const std::string settings = WaitForWindowNamed(Escaped(kSettingsTitle), main_window);
  ASSERT_FALSE(settings.empty()) << "the settings window never came";
  Frame seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        seen = FrameOf(settings);
        return OnScreen(seen);
      },
      10000))
      << "the settings window stands at " << seen;
  WaitFor([&] { return WindowDrawn(settings); });
  Keep("place-settings-opened");
  DragByTheFace(settings, kSettingsFace, {10, 10});

  // Back: the main window comes where the settings stood, on the screen.
  ASSERT_TRUE(ClickInWindow(settings, kBackButtonX, kBackButtonY));
  ParkPointer();
  ASSERT_TRUE(WaitFor([&] { return Gone(settings) && !Gone(main_window); })) << "Back did not bring the main window";
  EXPECT_TRUE(WaitFor(
      [&] {
        seen = FrameOf(main_window);
        return OnScreen(seen);
      },
      10000))
      << "the main window came back at " << seen;

  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program_->WaitForExit(LoadScaled(60000)));
}

// The functions a window tells the manager it has (_MOTIF_WM_HINTS, whose
// second field holds them when the first has bit 1), as the bits below;
// -1 when it tells none.
constexpr int kResize = 0x2, kMove = 0x4, kMinimise = 0x8, kMaximise = 0x10, kClose = 0x20;
int FunctionsOf(const std::string& id) {
  const std::string said = RunProcess({"xprop", "-id", id, "_MOTIF_WM_HINTS"}).output;
  const size_t equals = said.find('=');
  if (equals == std::string::npos) return -1;
  std::istringstream in(said.substr(equals + 1));
  std::string flags, functions;
  std::getline(in, flags, ',');
  std::getline(in, functions, ',');
  if ((std::stoi(flags, nullptr, 0) & 1) == 0) return -1;
  return std::stoi(functions, nullptr, 0);
}

// Before Windows 11 with tamper protection on, Run asks first with a
// count-down: it comes on the screen laid out and placed, once, and keeps
// its size and place as it counts. Its first map is read from its own
// structure events (a watcher that selects nothing on the root or on the
// program's other windows), compared with where it stands after a tick or
// two; the toolkit warns of nothing squeezed meanwhile.
TEST_P(WindowPlaceRoadTest, TheRunsCountDownIsShownOnceAtItsSizeAndPlace) {
  testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(),
                                 "major_version=10\nminor_version=0\nbuild_number=19045\n");
  platform::Registry registry(installation_.machine_root());
  ASSERT_TRUE(registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(1)).ok());
  // Its seconds as long as real ones: it stays up while the test looks.
  testing_support::ScopedEnv real_seconds("VANTREL_TIME_SCALE", "1");
  const std::string main_window = StartProgram();
  ASSERT_FALSE(main_window.empty());
  // Settings opened and closed first: openbox then announces no frame for
  // the window it let go, and the toolkit would keep no frame size for the
  // next window of that look until the manager named one.
  OpenAndCloseSettings(main_window);
  if (HasFatalFailure()) return;

  testing_support::MapWatcher watcher("Tamper Protection");
  ASSERT_TRUE(watcher.watching());
  ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
  testing_support::FirstMap first;
  ASSERT_TRUE(watcher.WaitForFirstMap(LoadScaled(30000), &first)) << "the count-down never came";
  Keep("count-down-first-mapped");
  ParkPointer();
  const std::string count_down = WaitForWindowNamed("^Tamper Protection", main_window);
  ASSERT_FALSE(count_down.empty()) << "the count-down never came";
  // A tick or two of the count-down, whose text changes with each.
  std::this_thread::sleep_for(std::chrono::milliseconds(LoadScaled(2500)));
  WaitFor([&] { return WindowDrawn(count_down); }, 5000);
  Keep("count-down-ticked");
  const display_test::Geometry now = Place(count_down);
  EXPECT_EQ(std::make_pair(first.width, first.height), std::make_pair(now.width, now.height))
      << "mapped at " << first.width << "x" << first.height << ", now " << now.width << "x" << now.height;
  EXPECT_EQ(std::make_pair(first.x, first.y), std::make_pair(now.x, now.y))
      << "mapped at (" << first.x << ", " << first.y << "), now at (" << now.x << ", " << now.y << ")"
      << (first.mapped_when_found ? ", seen first when already mapped" : "");
  // It keeps that size: the manager is told so, and draws no maximise.
  EXPECT_EQ(FunctionsOf(count_down), kMove | kClose)
      << RunProcess({"xprop", "-id", count_down, "_MOTIF_WM_HINTS"}).output;
  EXPECT_EQ(0, RunProcess({"xdotool", "key", "Escape"}).exit_code);
  EXPECT_TRUE(WaitFor([&] { return Gone(count_down); }));
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program_->WaitForExit(LoadScaled(60000)));
  // Laid out before it was shown, no button of it was ever squeezed.
  const std::string errors = testing_support::ReadTextFile(errors_);
  EXPECT_EQ(errors.find("Gtk-WARNING"), std::string::npos) << errors;
}

// The main and the settings windows keep one size: they tell the manager
// they can be moved, minimised and closed, and nothing else, so that it
// draws no maximise button that would do nothing; openbox then offers
// neither maximising nor resizing (_NET_WM_ALLOWED_ACTIONS).
TEST_P(WindowPlaceRoadTest, TheFixedWindowsOfferOnlyMoveMinimiseAndClose) {
  const std::string main_window = StartProgram();
  ASSERT_FALSE(main_window.empty());
  ASSERT_TRUE(ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY));
  ParkPointer();
  const std::string settings = WaitForWindowNamed(Escaped(kSettingsTitle), main_window);
  ASSERT_FALSE(settings.empty()) << "the settings window never came";
  WaitFor([&] { return WindowDrawn(settings); });
  Keep("settings-frame-buttons");
  for (const auto& [what, id] :
       {std::pair<const char*, std::string>{"main window", main_window}, {"settings", settings}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(FunctionsOf(id), kMove | kMinimise | kClose)
        << RunProcess({"xprop", "-id", id, "_MOTIF_WM_HINTS"}).output;
    if (!GetParam()) continue;
    const std::string allowed = RunProcess({"xprop", "-id", id, "_NET_WM_ALLOWED_ACTIONS"}).output;
    EXPECT_EQ(allowed.find("MAXIMIZE"), std::string::npos) << allowed;
    EXPECT_EQ(allowed.find("RESIZE"), std::string::npos) << allowed;
    EXPECT_NE(allowed.find("_NET_WM_ACTION_MOVE"), std::string::npos) << allowed;
    EXPECT_NE(allowed.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << allowed;
    EXPECT_NE(allowed.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << allowed;
  }
  ASSERT_TRUE(ClickInWindow(settings, kBackButtonX, kBackButtonY));
  ParkPointer();
  ASSERT_TRUE(WaitFor([&] { return Gone(settings) && !Gone(main_window); })) << "Back did not bring the main window";
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program_->WaitForExit(LoadScaled(60000)));
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowPlaceRoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderOpenbox" : "BareServer";
                         });

// Where the drag starts from: a program just started, one whose settings
// window has been opened and closed with Escape, one that has made a run.
// The toolkit's idea of where a framed window stands comes from the frame
// the manager last announced for any window of the same decorations, and
// openbox announces none for a window it lets go: a drag that took its
// start from that idea followed the pointer after Settings a title bar too
// low and a border too far right, drag after drag.
enum class Before { kFreshStart, kSettingsOpenedAndClosed, kARun };

struct DragRoad {
  bool under_openbox;
  Before before;
  const char* name;
};

bool UnderOpenbox(const DragRoad& road) { return road.under_openbox; }

// The pointer's ways: a pixel three times over, then a longer way.
constexpr display_test::Point kSmallAndLongDrags[] = {{1, 1}, {1, 1}, {1, 1}, {40, 30}};

class WindowDragRoadTest : public WindowRoadTest<DragRoad> {};

TEST_P(WindowDragRoadTest, DraggedByItsFaceTheMainWindowKeepsThePressedPointUnderThePointer) {
  if (GetParam().before == Before::kARun) LeaveOutTheReboot();
  std::string main_window = StartProgram();
  ASSERT_FALSE(main_window.empty());
  switch (GetParam().before) {
    case Before::kFreshStart:
      break;
    case Before::kSettingsOpenedAndClosed:
      OpenAndCloseSettings(main_window);
      if (HasFatalFailure()) return;
      break;
    case Before::kARun:
      ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
      ParkPointer();
      main_window = AwaitRunEnd(main_window);
      ASSERT_FALSE(main_window.empty()) << "the run never ended: " << run_end_missed_ << "\n"
                                        << testing_support::ReadTextFile(errors_);
      break;
  }
  Keep(std::string("drag-") + GetParam().name + "-before");
  for (const display_test::Point& move : kSmallAndLongDrags) DragByTheFace(main_window, kMainFace, move);
  Keep(std::string("drag-") + GetParam().name + "-after");
  ParkPointer();
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program_->WaitForExit(LoadScaled(60000)));
}

INSTANTIATE_TEST_SUITE_P(Roads, WindowDragRoadTest,
                         ::testing::Values(DragRoad{false, Before::kFreshStart, "BareFreshStart"},
                                           DragRoad{false, Before::kSettingsOpenedAndClosed, "BareAfterSettings"},
                                           DragRoad{false, Before::kARun, "BareAfterARun"},
                                           DragRoad{true, Before::kFreshStart, "OpenboxFreshStart"},
                                           DragRoad{true, Before::kSettingsOpenedAndClosed, "OpenboxAfterSettings"},
                                           DragRoad{true, Before::kARun, "OpenboxAfterARun"}),
                         [](const ::testing::TestParamInfo<DragRoad>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_test
