// Where a window stands so that its whole frame lies in the work area:
// where it was asked to when it fits there, else moved in just far enough;
// one larger than the area keeps its left or top edge on the area's.

#include "ui/work_area.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkAreaTest, AWindowIsKeptWhereAskedWhenItFitsAndOtherwiseMovedJustInside) {
  const wxRect screen(0, 0, 1024, 768);
  // A desktop panel 30 high along the top, one 40 wide on the left.
  const wxRect beside_panels(40, 30, 984, 738);
  struct Case {
    const char* what;
    wxRect area;
    wxPoint wanted;
    wxSize size;
    wxPoint placed;
  } cases[] = {
      {"fits", screen, {100, 50}, {600, 400}, {100, 50}},
      {"fits exactly at the far corner", screen, {424, 368}, {600, 400}, {424, 368}},
      {"off the left and top edges", screen, {-10, -32}, {600, 400}, {0, 0}},
      {"below the bottom edge", screen, {12, 121}, {1000, 743}, {12, 25}},
      {"past the right edge", screen, {900, 10}, {300, 200}, {724, 10}},
      {"wider than the screen", screen, {-10, 7}, {1026, 674}, {0, 7}},
      {"taller than the screen", screen, {5, 100}, {600, 800}, {5, 0}},
      {"under a panel", beside_panels, {10, 0}, {600, 400}, {40, 30}},
      {"below the bottom beside panels", beside_panels, {100, 500}, {600, 400}, {100, 368}},
      {"wider than the area beside panels", beside_panels, {-10, 40}, {1026, 674}, {40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const wxPoint placed = ui::FitInside(c.area, c.wanted, c.size);
    EXPECT_EQ(placed.x, c.placed.x);
    EXPECT_EQ(placed.y, c.placed.y);
  }
}

}  // namespace
