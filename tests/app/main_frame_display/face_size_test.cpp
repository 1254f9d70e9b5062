// The main and the settings windows keep the size of their face: their
// layout is fixed, so a window manager (openbox) asked to maximise or to
// resize one must leave it as it is, and on a bare X server it is shown at
// the face's size. Judged by the size xwininfo finds on the server and by
// the size hints xprop reads from the window.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/display/app_display_support.h"
#include "app/settings_frame_fixture.h"
#include "app/widgets/image_panel.h"
#include "app/windows/stand_alone_frame.h"
#include "harness/event_loop.h"
#include "support/machine_load.h"
#include "support/process.h"
#include "support/screen_support.h"
#include "support/window_manager_session.h"

namespace app_test {
namespace {

enum class Window { kMain, kSettings };
// What is asked of the window manager once the window is shown; kNone
// runs on a bare server.
enum class Request { kNone, kMaximise, kResize };

struct SizeCase {
  const char* name;
  Window window;
  Request request;
};

std::string RunTool(const std::vector<std::string>& argv) {
  const testing_support::ProcessResult run = testing_support::RunProcess(argv);
  EXPECT_EQ(run.exit_code, 0) << argv[0] << " " << argv[1] << ": " << run.errors;
  return run.output;
}

// "width x height", as failures show a size.
std::string Text(const wxSize& size) { return std::to_string(size.x) + " x " + std::to_string(size.y); }

// The window's size as the X server has it.
wxSize SizeOnServer(const std::string& id) {
  std::istringstream in(RunTool({"xwininfo", "-id", id}));
  wxSize size;
  for (std::string line; std::getline(in, line);) {
    if (line.find("  Width:") != std::string::npos) size.x = std::stoi(line.substr(line.find(':') + 1));
    if (line.find("  Height:") != std::string::npos) size.y = std::stoi(line.substr(line.find(':') + 1));
  }
  return size;
}

// The smallest and largest size the window asks of a window manager
// (WM_NORMAL_HINTS); -1 x -1 for a bound it does not set.
struct SizeHints {
  wxSize smallest{-1, -1}, largest{-1, -1};
};
SizeHints HintsOf(const std::string& id) {
  std::istringstream in(RunTool({"xprop", "-id", id, "WM_NORMAL_HINTS"}));
  SizeHints hints;
  for (std::string line; std::getline(in, line);) {
    wxSize* bound = line.find("minimum size:") != std::string::npos   ? &hints.smallest
                    : line.find("maximum size:") != std::string::npos ? &hints.largest
                                                                      : nullptr;
    if (bound == nullptr) continue;
    std::istringstream numbers(line.substr(line.find(':') + 1));
    std::string by;
    numbers >> bound->x >> by >> bound->y;
  }
  return hints;
}

bool HasState(const std::string& id, const std::string& state) {
  return RunTool({"xprop", "-id", id, "_NET_WM_STATE"}).find(state) != std::string::npos;
}

class FaceSizeTest : public SettingsFrameTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  void SetUp() override {
    SettingsFrameTest::SetUp();
    if (GetParam().request != Request::kNone) {
      manager_ = std::make_unique<testing_support::WindowManagerSession>();
      ASSERT_TRUE(manager_->ready()) << "openbox did not start";
    }
  }
  void TearDown() override {
    if (window_ != nullptr) {
      window_->Destroy();
      harness_test::RunFor(20);
    }
    SettingsFrameTest::TearDown();
    manager_.reset();
  }

  // The case's window, shown.
  wxFrame* ShowWindow() {
    if (GetParam().window == Window::kMain) {
      window_ = new app::StandAloneFrame(nullptr, wxID_ANY);
    } else {
      auto* settings = new app::SettingsFrame(nullptr, wxID_ANY);
      settings->LoadSettings(0);
      window_ = settings;
    }
    window_->Show();
    return window_;
  }

  // The size of the window's face picture; 0 x 0 when it has none.
  static wxSize FaceOf(const wxWindow* window) {
    for (const wxWindow* child : window->GetChildren()) {
      if (auto* panel = dynamic_cast<const app::wxImagePanel*>(child)) return panel->GetBitmapSize();
    }
    return wxSize(0, 0);
  }

  // A bound for one wait, stretched with the machine's load.
  static int WaitBound(int seconds) { return testing_support::LoadScaledSeconds(seconds) * 1000; }

  // Asks the manager for the case's request, then for a harmless state
  // (skip the pager): the manager takes its requests in turn, so once that
  // state shows it has dealt with the first.
  void AskManager(const std::string& id) {
    if (GetParam().request == Request::kMaximise) {
      RunTool({"wmctrl", "-i", "-r", id, "-b", "add,maximized_vert,maximized_horz"});
    } else {
      RunTool({"xdotool", "windowsize", id, "500", "400"});
    }
    RunTool({"wmctrl", "-i", "-r", id, "-b", "add,skip_pager"});
    ASSERT_TRUE(display_test::WaitUntil([&id] { return HasState(id, "_NET_WM_STATE_SKIP_PAGER"); }, WaitBound(10)))
        << "the manager did not take the requests";
  }

  std::unique_ptr<testing_support::WindowManagerSession> manager_;
  wxFrame* window_ = nullptr;
};

TEST_P(FaceSizeTest, WindowKeepsItsFacesSize) {
  wxFrame* window = ShowWindow();
  const wxSize face = FaceOf(window);
  ASSERT_GT(face.x, 0);
  ASSERT_TRUE(display_test::WaitUntil([window] { return window->IsShownOnScreen(); }, WaitBound(10)));
  const std::string id = WaitForWindow(window->GetTitle().utf8_string(), WaitBound(30));
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Text(SizeOnServer(id)), Text(face)) << "as shown";
  const SizeHints hints = HintsOf(id);
  EXPECT_EQ(Text(hints.smallest), Text(face)) << "the smallest size the window asks for";
  EXPECT_EQ(Text(hints.largest), Text(face)) << "the largest size the window asks for";
  if (GetParam().request == Request::kNone) return;

  AskManager(id);
  EXPECT_EQ(Text(SizeOnServer(id)), Text(face)) << "after the request";
}

const SizeCase kCases[] = {
    {"MainWindowBare", Window::kMain, Request::kNone},
    {"MainWindowMaximised", Window::kMain, Request::kMaximise},
    {"MainWindowResized", Window::kMain, Request::kResize},
    {"SettingsBare", Window::kSettings, Request::kNone},
    {"SettingsMaximised", Window::kSettings, Request::kMaximise},
    {"SettingsResized", Window::kSettings, Request::kResize},
};
INSTANTIATE_TEST_SUITE_P(Windows, FaceSizeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace app_test
