// The see-through controls on the screen, read back by xwd (through
// tests/support/xwd_pixels.py), not by our code: the face, a half-
// transparent button blended over it, the part of a button past the face's
// picture blended over black, a nested panel showing its part of the face,
// and where a right-aligned label's text lies.

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/widgets/image_panel.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"
#include "app/widgets_support.h"

namespace {

using widgets_test::Rgba;
using widgets_test::Solid;

using display_test::Point;

// The colours at the screen points, as xwd saw them.
std::vector<Rgba> Screen(const std::vector<Point>& points) {
  std::vector<Rgba> colours;
  for (const display_test::Rgb& c : display_test::TakeScreenshot(points).colours) colours.push_back({c.r, c.g, c.b});
  return colours;
}

const Rgba kFace{40, 80, 160, 255};
const Rgba kMark{250, 240, 10, 255};

TEST(WidgetsScreenTest, ControlsLookSeeThrough) {
  widgets_test::AssertionsFail assertions_fail;
  testing_support::TempDir dir;
  // The face's picture: 200 x 120, one marked square at (150, 20).
  wxImage face = Solid(200, 120, kFace, /*with_alpha=*/false);
  face.SetRGB(wxRect(150, 20, 10, 10), kMark.r, kMark.g, kMark.b);
  ASSERT_TRUE(widgets_test::SavePng(face, dir.File("face.png")));

  auto* frame = new wxFrame(nullptr, wxID_ANY, "widgets screen", wxPoint(100, 100), wxSize(300, 200),
                            wxBORDER_NONE);
  auto* panel = new app::wxImagePanel(frame, wxID_ANY, wxString::FromUTF8(dir.File("face.png")), wxPoint(0, 0),
                                      wxSize(300, 200));
  auto* half_red = new app::wxStaticBitmapTransparent(panel, wxID_ANY, wxBitmap(Solid(20, 20, {255, 0, 0, 128})),
                                                      wxPoint(10, 10));
  // Half on the picture, half past its right edge.
  auto* edge = new app::wxStaticBitmapTransparent(panel, wxID_ANY, wxBitmap(Solid(20, 20, {255, 0, 0, 128})),
                                                  wxPoint(190, 50));
  auto* nested = new app::wxImagePanel(panel, wxID_ANY, wxEmptyString, wxPoint(140, 10), wxSize(30, 30));
  auto* label = new app::wxStaticTextTransparent(panel, wxID_ANY, "Score", wxPoint(0, 90), wxSize(200, 20),
                                                 wxALIGN_RIGHT);
  label->SetForegroundColour(*wxWHITE);
  frame->Show();
  ASSERT_TRUE(widgets_test::WaitUntil([&] { return half_red->IsReady() && edge->IsReady() && nested->HasBitmap(); }));
  widgets_test::Pump(100);

  const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
  auto at = [&origin](int x, int y) { return Point{origin.x + x, origin.y + y}; };
  struct Probe {
    const char* what;
    Point where;
    Rgba expected;
  };
  const Probe probes[] = {
      {"the face", at(60, 30), kFace},
      {"half red over the face", at(15, 15), {147, 39, 79, 255}},
      {"half red over the face, on the picture's edge", at(195, 55), {147, 39, 79, 255}},
      {"half red past the picture, over black", at(205, 55), {128, 0, 0, 255}},
      {"nested panel, its part of the mark", at(155, 25), kMark},
      {"nested panel, its part of the face", at(145, 12), kFace},
  };
  std::vector<Point> points;
  for (const Probe& p : probes) points.push_back(p.where);
  const std::vector<Rgba> seen = Screen(points);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], probes[i].expected) << probes[i].what;

  // The label's text run ends at the label's right edge: its ink lies right
  // of 200 - the text's width, and the left part shows the bare face.
  wxClientDC dc(label);
  dc.SetFont(label->GetFont());
  const int text_width = dc.GetTextExtent("Score").GetWidth();
  ASSERT_GT(text_width, 10);
  std::vector<Point> row;
  for (int y = 90; y < 105; ++y) {
    for (int x = 0; x < 200; ++x) row.push_back(at(x, y));
  }
  const std::vector<Rgba> ink = Screen(row);
  int leftmost = 1000, rightmost = -1;
  for (size_t i = 0; i < ink.size(); ++i) {
    if (ink[i] == kFace) continue;
    leftmost = std::min(leftmost, static_cast<int>(i % 200));
    rightmost = std::max(rightmost, static_cast<int>(i % 200));
  }
  ASSERT_GE(rightmost, 0) << "no text on the screen";
  EXPECT_GE(leftmost, 200 - text_width);
  EXPECT_GE(rightmost, 200 - text_width / 2);
  frame->Destroy();
  widgets_test::Pump(20);
}

}  // namespace
