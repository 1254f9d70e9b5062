#pragma once
// Looking at the test's own X screen with tools we did not write: xwd takes
// the screenshot (read by tests/support/xwd_pixels.py), xwininfo tells where
// a window is and how large.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <unistd.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"

namespace display_test {

// Runs the toolkit until `done` holds (false when `timeout_ms` of real time
// passed first). Unlike a bare dispatch of single events, yielding lets
// the toolkit's lower-priority work run too, its repaints among it, so what
// a test shows is on the screen when a tool looks.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(1000);
  }
}

// Keeps the toolkit running for a while (to show that something does not
// happen, or to let a repaint land).
inline void Pump(int ms) {
  WaitUntil([] { return false; }, ms);
}

// Runs `step` on a timer inside a modal loop (a dialog's ShowModal) until
// it answers true; each call may take its time, the dialog is shown
// meanwhile.
class DuringModal : public wxEvtHandler {
 public:
  explicit DuringModal(std::function<bool()> step) : step_(std::move(step)), timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (!step_()) timer_.StartOnce(20);
    });
    timer_.StartOnce(20);
  }
  ~DuringModal() override { timer_.Stop(); }

 private:
  std::function<bool()> step_;
  wxTimer timer_;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool Near(const Rgb& other, int tolerance) const {
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
           std::abs(b - other.b) <= tolerance;
  }
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct Point {
  int x, y;
};

// A screenshot of the whole screen by xwd, and the colours at the points.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<Rgb> colours;
};

inline Screenshot TakeScreenshot(const std::vector<Point>& points) {
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.xwd");
  Screenshot shot;
  auto taken = testing_support::RunProcess({"xwd", "-root", "-silent", "-out", file});
  EXPECT_EQ(taken.exit_code, 0) << taken.errors;
  std::vector<std::string> argv = {"python3", testing_support::SourceDir() + "/tests/support/xwd_pixels.py", file};
  for (const Point& p : points) argv.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
  auto read = testing_support::RunProcess(argv);
  EXPECT_EQ(read.exit_code, 0) << read.errors;
  std::istringstream in(read.output);
  in >> shot.width >> shot.height;
  for (size_t i = 0; i < points.size(); ++i) {
    Rgb c;
    in >> c.r >> c.g >> c.b;
    shot.colours.push_back(c);
  }
  return shot;
}

// Where xwininfo finds the window of that title; width 0 when none.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
};

inline Geometry FindWindow(const std::string& title) {
  Geometry g;
  auto info = testing_support::RunProcess({"xwininfo", "-name", title});
  if (info.exit_code != 0) return g;
  std::istringstream in(info.output);
  std::string line;
  auto value = [](const std::string& text) { return std::atoi(text.substr(text.find(':') + 1).c_str()); };
  while (std::getline(in, line)) {
    if (line.find("Absolute upper-left X:") != std::string::npos) g.x = value(line);
    if (line.find("Absolute upper-left Y:") != std::string::npos) g.y = value(line);
    if (line.find("  Width:") != std::string::npos) g.width = value(line);
    if (line.find("  Height:") != std::string::npos) g.height = value(line);
    if (line.find("Map State: IsViewable") != std::string::npos) g.mapped = true;
  }
  return g;
}

// The screen's size as xwininfo reports the root window's.
inline Geometry RootWindow() {
  Geometry g;
  auto info = testing_support::RunProcess({"xwininfo", "-root"});
  std::istringstream in(info.output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("  Width:") != std::string::npos) g.width = std::atoi(line.substr(line.find(':') + 1).c_str());
    if (line.find("  Height:") != std::string::npos) g.height = std::atoi(line.substr(line.find(':') + 1).c_str());
  }
  return g;
}

}  // namespace display_test
