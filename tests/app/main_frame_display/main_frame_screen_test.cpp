// The main window shown on the test's own X screen, its pixels read back
// with xwd and tests/support/xwd_pixels.py: the face, the scores and the
// comparison chart are really drawn, and the window has its picture's shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_frame_fixture.h"
#include "support/screen_support.h"

namespace {

using display_test::Point;
using display_test::Rgb;
using main_frame_test::MainFrameTest;

const Rgb kFace{58, 58, 58};          // the demo background's panel
const Rgb kOutside{236, 240, 241};    // the background picture outside its rounded shape
const Rgb kThisSystem{97, 185, 249};  // bars and the overall score
const Rgb kCalibration{236, 32, 39};
const Rgb kWhite{255, 255, 255};

// Points of a grid over a rectangle of the face, in screen coordinates.
std::vector<Point> Grid(const wxPoint& origin, const wxRect& area, int step) {
  std::vector<Point> points;
  for (int y = area.y; y < area.GetBottom(); y += step) {
    for (int x = area.x; x < area.GetRight(); x += step) points.push_back({origin.x + x, origin.y + y});
  }
  return points;
}

int CountNear(const display_test::Screenshot& shot, size_t from, size_t to, const Rgb& colour) {
  int count = 0;
  for (size_t i = from; i < to; ++i) count += shot.colours[i].Near(colour, 6) ? 1 : 0;
  return count;
}

TEST_F(MainFrameTest, ShownWindowDrawsItsScoresAndChart) {
  AddProject("PR,CR,RE", false, {{0, false, 1000}, {11, false, 800}, {12, false, 1200}, {13, false, 600}});
  app::StandAloneFrame* frame = MakeFrame();
  frame->Show();
  ASSERT_TRUE(display_test::WaitUntil([] { return display_test::FindWindow("Vantrel 25").mapped; }));
  display_test::Pump(300);  // let the face's controls paint
  const wxPoint origin = frame->panel()->ClientToScreen(wxPoint(0, 0));
  const display_test::Geometry seen = display_test::FindWindow("Vantrel 25");
  EXPECT_EQ(seen.x, origin.x);
  EXPECT_EQ(seen.y, origin.y);
  EXPECT_EQ(wxSize(seen.width, seen.height), frame->panel()->GetBitmapSize());

  // The chart (as far as the face reaches), the overall score's glyphs, a bare spot of the face and a corner that the
  // shape cuts away.
  const int face_width = frame->panel()->GetBitmapSize().x;
  std::vector<Point> points = Grid(origin, wxRect(545, 150, std::min(445, face_width - 545), 250), 4);
  const size_t chart_end = points.size();
  for (const Point& p : Grid(origin, wxRect(51, 145, 160, 70), 2)) points.push_back(p);
  const size_t score_end = points.size();
  points.push_back({origin.x + 300, origin.y + 60});
  points.push_back({origin.x + face_width - 2, origin.y + 1});  // the left edge may be off the screen
  const display_test::Screenshot shot = display_test::TakeScreenshot(points);
  ASSERT_EQ(shot.colours.size(), points.size());

  EXPECT_GT(CountNear(shot, 0, chart_end, kWhite), 100) << "the chart's white ground";
  EXPECT_GT(CountNear(shot, 0, chart_end, kThisSystem), 5) << "this system's bars";
  EXPECT_GT(CountNear(shot, 0, chart_end, kCalibration), 5) << "the calibration bars";
  EXPECT_GT(CountNear(shot, chart_end, score_end, kThisSystem), 20) << "the overall score \"1000\"";
  EXPECT_GT(CountNear(shot, chart_end, score_end, kFace), 20) << "the face between the glyphs";
  EXPECT_TRUE(shot.colours[score_end].Near(kFace, 6)) << shot.colours[score_end];
  EXPECT_FALSE(shot.colours[score_end + 1].Near(kOutside, 6)) << "corner " << shot.colours[score_end + 1];
}

}  // namespace
