// The see-through controls on a real frame: the buttons' picture states
// driven by mouse events handed to them as the toolkit would, the click they
// post, when they blend their pictures, the labels' text position and the
// panels' share of a parent's picture.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/image_panel.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"
#include "support/test_environment.h"
#include "widgets_support.h"

namespace {

using app::wxImagePanel;
using app::wxStaticBitmapTransparent;
using widgets_test::PixelOf;
using widgets_test::Rgba;
using widgets_test::Solid;
using widgets_test::WaitUntil;

constexpr int kButtonId = 5027;
const Rgba kFace{40, 80, 160, 255};
const Rgba kNormal{200, 0, 0, 255};
const Rgba kHover{0, 200, 0, 255};
const Rgba kPressed{0, 0, 200, 255};

// A frame whose face is a pictured panel (120 x 80) with one button on it
// at (10, 10), 30 x 20, and a count of the clicks that reach the frame.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeFrame(Solid(120, 80, kFace, /*with_alpha=*/false)); }
  void TearDown() override {
    if (frame_ != nullptr) frame_->Destroy();
    widgets_test::Pump(10);
  }

  void MakeFrame(const wxImage& face) {
    ASSERT_TRUE(widgets_test::SavePng(face, dir_.File("face.png")));
    frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(160, 120));
    panel_ = new wxImagePanel(frame_, wxID_ANY, wxString::FromUTF8(dir_.File("face.png")), wxPoint(0, 0),
                              wxSize(120, 80));
    button_ = new wxStaticBitmapTransparent(panel_, kButtonId, wxBitmap(Solid(30, 20, kNormal)), wxPoint(10, 10));
    button_->SetHoverBitmap(wxBitmap(Solid(30, 20, kHover)));
    button_->SetPressedBitmap(wxBitmap(Solid(30, 20, kPressed)));
    frame_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
  }

  // Shows the frame and waits for the button's first paint.
  void ShowReady() {
    frame_->Show();
    ASSERT_TRUE(WaitUntil([this] { return button_->IsReady(); }));
  }

  // A mouse event as the toolkit hands it to the button; the position in
  // the button's own coordinates.
  void Mouse(wxEventType type, wxPoint at = wxPoint(5, 5)) {
    wxMouseEvent event(type);
    event.SetId(button_->GetId());
    event.SetEventObject(button_);
    event.SetPosition(at);
    button_->GetEventHandler()->ProcessEvent(event);
  }

  Rgba Shown() const { return PixelOf(button_->GetBitmap().ConvertToImage(), 15, 10); }

  widgets_test::AssertionsFail assertions_fail_;
  testing_support::TempDir dir_;
  wxFrame* frame_ = nullptr;
  wxImagePanel* panel_ = nullptr;
  wxStaticBitmapTransparent* button_ = nullptr;
  std::vector<int> clicks_;
};

enum Step { kEnter, kLeave, kDown, kUpInside, kUpOutside };

struct MouseCase {
  const char* what;
  std::vector<Step> steps;
  int state;
  Rgba shown;
  int clicks;
};

TEST_F(ControlsTest, MouseStatesAndClicks) {
  const wxPoint inside(5, 5);
  const wxPoint outside(45, 5);  // right of the 30-pixel button
  const MouseCase cases[] = {
      {"hover", {kEnter}, 1, kHover, 0},
      {"press", {kEnter, kDown}, 2, kPressed, 0},
      {"click", {kEnter, kDown, kUpInside}, 1, kHover, 1},
      {"press outside, release over it", {kEnter, kUpInside}, 1, kHover, 1},
      {"release without the mouse inside", {kUpInside}, 0, kNormal, 1},
      {"leave while pressed", {kEnter, kDown, kLeave}, 0, kNormal, 0},
      {"press, leave, release outside", {kEnter, kDown, kLeave, kUpOutside}, 0, kNormal, 0},
      {"enter while pressed stays pressed", {kEnter, kDown, kEnter}, 2, kPressed, 0},
      {"leave", {kEnter, kLeave}, 0, kNormal, 0},
  };
  ShowReady();
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mouse(wxEVT_LEAVE_WINDOW, outside);  // start from normal, mouse outside
    clicks_.clear();
    for (Step step : c.steps) {
      switch (step) {
        case kEnter: Mouse(wxEVT_ENTER_WINDOW, inside); break;
        case kLeave: Mouse(wxEVT_LEAVE_WINDOW, outside); break;
        case kDown: Mouse(wxEVT_LEFT_DOWN, inside); break;
        case kUpInside: Mouse(wxEVT_LEFT_UP, inside); break;
        case kUpOutside: Mouse(wxEVT_LEFT_UP, outside); break;
      }
    }
    EXPECT_EQ(button_->GetState(), c.state);
    EXPECT_EQ(Shown(), c.shown);
    // The click is posted: it reaches the frame at the next pass.
    widgets_test::Pump(20);
    EXPECT_EQ(clicks_, std::vector<int>(c.clicks, kButtonId));
  }
}

// Until the first paint the button only records a press; the release after
// it then is the click.
TEST_F(ControlsTest, BeforeTheFirstPaintOnlyThePressCounts) {
  Mouse(wxEVT_ENTER_WINDOW);
  Mouse(wxEVT_LEFT_DOWN);
  EXPECT_EQ(button_->GetState(), 0);
  Mouse(wxEVT_LEFT_UP);
  widgets_test::Pump(20);
  EXPECT_TRUE(clicks_.empty());
  ShowReady();
  Mouse(wxEVT_LEFT_UP);
  widgets_test::Pump(20);
  EXPECT_EQ(clicks_, std::vector<int>{kButtonId});
}

TEST_F(ControlsTest, ShowPressedAndNormalAndInvalidPictures) {
  ShowReady();
  button_->ShowPressed();
  EXPECT_EQ(button_->GetState(), 2);
  EXPECT_EQ(Shown(), kPressed);
  button_->ShowNormal();
  EXPECT_EQ(button_->GetState(), 0);
  EXPECT_EQ(Shown(), kNormal);
  // Invalid pictures change nothing, not even the need to blend again.
  button_->SetBitmap(wxBitmap());
  button_->SetHoverBitmap(wxBitmap());
  button_->SetPressedBitmap(wxBitmap());
  EXPECT_TRUE(button_->IsReady());
  EXPECT_EQ(Shown(), kNormal);
}

// Over a half-transparent face a blended picture blended once more comes out
// different, so the pictures show how often they were blended.
TEST_F(ControlsTest, BlendsOnceAndAgainAfterAnyNewPicture) {
  frame_->Destroy();
  MakeFrame(Solid(120, 80, {255, 255, 255, 128}));
  button_->SetBitmap(wxBitmap(Solid(30, 20, {0, 0, 0, 0})));
  button_->SetHoverBitmap(wxBitmap(Solid(30, 20, {0, 0, 0, 0})));
  int paints = 0;
  button_->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  ShowReady();
  const Rgba once{128, 128, 128, 128};  // transparent over half-transparent white
  EXPECT_EQ(Shown(), once);

  const int first = paints;
  button_->Refresh();
  ASSERT_TRUE(WaitUntil([&] { return paints > first; }));
  EXPECT_EQ(Shown(), once) << "a second paint blended again";

  // A new hover picture only: at the next paint all three are blended
  // again, the normal picture (shown) among them.
  button_->SetHoverBitmap(wxBitmap(Solid(30, 20, {0, 0, 0, 0})));
  EXPECT_FALSE(button_->IsReady());
  button_->Refresh();
  ASSERT_TRUE(WaitUntil([this] { return button_->IsReady(); }));
  EXPECT_NE(Shown(), once);
  Mouse(wxEVT_ENTER_WINDOW);
  EXPECT_EQ(Shown(), once) << "the new hover picture is blended once";
}

TEST_F(ControlsTest, ButtonOffThePanelKeepsItsPicture) {
  auto* plain = new wxPanel(frame_, wxID_ANY, wxPoint(0, 85), wxSize(60, 30));
  auto* button = new wxStaticBitmapTransparent(plain, wxID_ANY, wxBitmap(Solid(10, 10, {255, 0, 0, 128})));
  const wxImage blended = button->BlendOverParent(wxBitmap(Solid(10, 10, {255, 0, 0, 128}))).ConvertToImage();
  EXPECT_EQ(PixelOf(blended, 3, 3), (Rgba{255, 0, 0, 128}));
}

TEST(LabelPosition, LeftOrFlushRight) {
  struct Case {
    int control_width, text_width;
    long style;
    int x;
  };
  const Case cases[] = {
      {200, 80, wxALIGN_RIGHT, 120},
      {200, 80, 0, 0},
      {200, 80, wxALIGN_LEFT, 0},
      {50, 80, wxALIGN_RIGHT, -30},  // wider text runs off the left edge
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::wxStaticTextTransparent::LabelX(c.control_width, c.text_width, c.style), c.x)
        << c.control_width << " " << c.text_width << " " << c.style;
  }
}

TEST_F(ControlsTest, PanelPictureSizeAndParts) {
  EXPECT_TRUE(panel_->HasBitmap());
  EXPECT_EQ(panel_->GetBitmapSize(), wxSize(120, 80));
  struct Case {
    wxRect asked;
    wxSize got;
  };
  const Case cases[] = {
      {wxRect(10, 10, 30, 20), wxSize(30, 20)},
      {wxRect(100, 70, 30, 20), wxSize(20, 10)},  // clipped to the picture
      {wxRect(-10, -10, 30, 20), wxSize(20, 10)},
      {wxRect(200, 200, 10, 10), wxSize(0, 0)},  // outside: none
  };
  for (const Case& c : cases) {
    const wxBitmap part = panel_->GetSubBitmap(c.asked);
    EXPECT_EQ(part.IsOk() ? part.GetSize() : wxSize(0, 0), c.got);
  }
  wxImagePanel missing(frame_, wxID_ANY, wxString::FromUTF8(dir_.File("no-such.png")));
  wxImagePanel empty(frame_, wxID_ANY, wxEmptyString);
  testing_support::WriteTextFile(dir_.File("broken.png"), "not a picture");
  wxImagePanel broken(frame_, wxID_ANY, wxString::FromUTF8(dir_.File("broken.png")));
  for (wxImagePanel* p : {&missing, &empty, &broken}) {
    EXPECT_FALSE(p->HasBitmap());
    EXPECT_EQ(p->GetBitmapSize(), wxSize(0, 0));
    EXPECT_FALSE(p->GetSubBitmap(wxRect(0, 0, 5, 5)).IsOk());
  }
}

// Mouse events on a panel go on to its parent, moved into the parent's
// coordinates.
TEST_F(ControlsTest, PanelHandsMouseEventsToItsParent) {
  auto* nested = new wxImagePanel(panel_, wxID_ANY, wxEmptyString, wxPoint(50, 30), wxSize(40, 30));
  std::vector<wxPoint> seen;
  std::vector<wxEventType> types;
  panel_->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { seen.push_back(e.GetPosition()); types.push_back(e.GetEventType()); });
  panel_->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) { seen.push_back(e.GetPosition()); types.push_back(e.GetEventType()); });
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_MOTION}) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(3, 4));
    nested->GetEventHandler()->ProcessEvent(event);
  }
  EXPECT_TRUE(seen.empty()) << "posted, not sent at once";
  widgets_test::Pump(20);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], wxPoint(53, 34));
  EXPECT_EQ(types[0], wxEVT_LEFT_DOWN);
  EXPECT_EQ(types[1], wxEVT_MOTION);
}

// A nested panel without a picture takes the part of its parent's picture
// it covers at its first paint, and keeps it.
TEST_F(ControlsTest, NestedPanelTakesItsPartOnce) {
  frame_->Destroy();
  wxImage face = Solid(120, 80, kFace, /*with_alpha=*/false);
  face.SetRGB(wxRect(55, 35, 2, 2), 250, 240, 10);
  MakeFrame(face);
  auto* nested = new wxImagePanel(panel_, wxID_ANY, wxEmptyString, wxPoint(50, 30), wxSize(40, 30));
  EXPECT_FALSE(nested->HasBitmap());
  ShowReady();
  ASSERT_TRUE(WaitUntil([nested] { return nested->HasBitmap(); }));
  EXPECT_EQ(nested->GetBitmapSize(), wxSize(40, 30));
  const wxImage part = nested->GetSubBitmap(wxRect(0, 0, 40, 30)).ConvertToImage();
  EXPECT_EQ(PixelOf(part, 5, 5), (Rgba{250, 240, 10, 255}));
  EXPECT_EQ(PixelOf(part, 0, 0), kFace);
  // Moved later, it keeps the part it took.
  nested->Move(0, 0);
  nested->Refresh();
  widgets_test::Pump(50);
  EXPECT_EQ(PixelOf(nested->GetSubBitmap(wxRect(0, 0, 40, 30)).ConvertToImage(), 5, 5), (Rgba{250, 240, 10, 255}));
}

}  // namespace
