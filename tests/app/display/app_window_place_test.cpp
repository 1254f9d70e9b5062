// Where and how the real program's windows stand, on a bare X server and
// under a window manager (openbox) that frames them, driven by real pointer
// and key events (xdotool): the main window opens with its whole frame on
// the 1024 x 768 screen; dragged by its face, it keeps the pressed point
// under the pointer drag after drag, whatever frame the manager adds; the
// settings window then opens in its place but with its whole frame on the
// screen, its buttons in reach, follows the pointer as well, and the main
// window comes back where the settings went, on the screen. The run's
// count-down opens once at the size it keeps (xev watches the server's
// windows); the fixed windows tell the manager they can be moved,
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

class WindowPlaceRoadTest : public ProgramRoadTest<bool> {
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
  // two steps and lets go: the client area moves by `move` and no more.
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
    const bool followed = WaitFor(
        [&] {
          after = Place(id);
          return after.x == before.x + move.x && after.y == before.y + move.y;
        },
        10000);
    const display_test::Point pointer = Pointer();
    EXPECT_TRUE(followed) << "the client area went from (" << before.x << ", " << before.y << ") to (" << after.x
                          << ", " << after.y << "); the point pressed is now at (" << after.x + face.x << ", "
                          << after.y + face.y << "), the pointer at (" << pointer.x << ", " << pointer.y << ")";
  }

  // A picture of the screen for a person, named by the server and `what`.
  void Keep(const std::string& what) const { KeepScreen(std::string(GetParam() ? "openbox-" : "bare-") + what); }

  std::unique_ptr<BackgroundProcess> program_;
  const std::string errors_ = installation_.dir() + "/program.err";
};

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

// What the server told of one window standing on the root (a top-level
// window on a bare server, the manager's frame around one under a window
// manager): its sizes in the order they came, and how many of them came
// before it was first mapped.
struct RootChildHistory {
  std::vector<std::pair<int, int>> sizes;
  int before_map = -1;
};

// Reads xev's report of the root's children (`-event substructure`) for the
// window `id` (hexadecimal, as xev prints it).
RootChildHistory HistoryOf(const std::string& report, const std::string& id) {
  RootChildHistory history;
  std::istringstream in(report);
  std::string line, event;
  while (std::getline(in, line)) {
    if (line.find(" event, serial ") != std::string::npos) {
      event = line.substr(0, line.find(' '));
      continue;
    }
    if (line.find("window " + id + ",") == std::string::npos) continue;
    if (event == "MapNotify" && history.before_map < 0) history.before_map = static_cast<int>(history.sizes.size());
    const size_t width = line.find("width "), height = line.find("height ");
    if ((event == "CreateNotify" || event == "ConfigureNotify") && width != std::string::npos &&
        height != std::string::npos) {
      history.sizes.emplace_back(std::atoi(line.c_str() + width + 6), std::atoi(line.c_str() + height + 7));
    }
  }
  return history;
}

// The window on the root that holds `id`: itself on a bare server, the
// manager's frame around it otherwise (hexadecimal, as xev prints it).
std::string RootChildOf(const std::string& id) {
  std::ostringstream hex;
  hex << "0x" << std::hex << std::stoul(id);
  std::string current = hex.str();
  for (int depth = 0; depth < 8; ++depth) {
    const std::string tree = RunProcess({"xwininfo", "-tree", "-id", current}).output;
    const size_t parent = tree.find("Parent window id: ");
    if (parent == std::string::npos) return std::string();
    std::istringstream in(tree.substr(parent + 18));
    std::string above;
    in >> above;
    if (tree.find("(the root window)", parent) < tree.find('\n', parent)) return current;
    current = above;
  }
  return std::string();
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
// count-down: it comes on the screen at its size, once, and keeps that
// size as it counts (the manager's frame, or the window itself
// on a bare server, is never resized once mapped). The window's story is
// read from xev, watching the root's children from before the click.
TEST_P(WindowPlaceRoadTest, TheRunsCountDownIsShownOnceAtItsSize) {
  testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(),
                                 "major_version=10\nminor_version=0\nbuild_number=19045\n");
  platform::Registry registry(installation_.machine_root());
  ASSERT_TRUE(registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(1)).ok());
  // Its seconds as long as real ones: it stays up while the test looks.
  testing_support::ScopedEnv real_seconds("VANTREL_TIME_SCALE", "1");
  const std::string main_window = StartProgram();
  ASSERT_FALSE(main_window.empty());

  const std::string report = installation_.dir() + "/root-events.txt";
  std::unique_ptr<BackgroundProcess> watcher = std::make_unique<BackgroundProcess>(std::vector<std::string>{
      "sh", "-c", "exec stdbuf -oL xev -root -event substructure -event property > '" + report + "'"});
  // Watching once it reports a change of the root's own.
  ASSERT_TRUE(WaitFor([&] {
    RunProcess({"xprop", "-root", "-f", "VANTREL_WATCHED", "8s", "-set", "VANTREL_WATCHED", "1"});
    return testing_support::ReadTextFile(report).find("VANTREL_WATCHED") != std::string::npos;
  })) << "xev did not start";
  ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
  ParkPointer();
  const std::string count_down = WaitForWindowNamed("^Tamper Protection", main_window);
  ASSERT_FALSE(count_down.empty()) << "the count-down never came";
  // A tick or two of the count-down, whose text changes with each.
  std::this_thread::sleep_for(std::chrono::milliseconds(LoadScaled(2500)));
  if (std::getenv("VANTREL_KEEP_SCREENS") != nullptr) {
    WaitFor([&] { return WindowDrawn(count_down); }, 5000);
    Keep("count-down");
  }
  const std::string root_child = RootChildOf(count_down);
  ASSERT_FALSE(root_child.empty());
  const RootChildHistory history = HistoryOf(testing_support::ReadTextFile(report), root_child);
  ASSERT_GE(history.before_map, 1) << "no size was told before the window was mapped";
  const std::pair<int, int> mapped = history.sizes[history.before_map - 1];
  std::ostringstream told;
  for (const auto& [w, h] : history.sizes) told << " " << w << "x" << h;
  for (size_t i = history.before_map; i < history.sizes.size(); ++i) {
    EXPECT_EQ(history.sizes[i], mapped) << "mapped at " << mapped.first << "x" << mapped.second
                                        << ", then resized; sizes told:" << told.str();
  }
  // It keeps that size: the manager is told so, and draws no maximise.
  EXPECT_EQ(FunctionsOf(count_down), kMove | kClose)
      << RunProcess({"xprop", "-id", count_down, "_MOTIF_WM_HINTS"}).output;
  EXPECT_EQ(0, RunProcess({"xdotool", "key", "Escape"}).exit_code);
  EXPECT_TRUE(WaitFor([&] { return Gone(count_down); }));
  watcher.reset();
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program_->WaitForExit(LoadScaled(60000)));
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

}  // namespace
}  // namespace app_test
