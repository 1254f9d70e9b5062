#pragma once
// Checks of a shown window as the screen shows it: the screen is taken by
// xwd and turned into a PNG by ImageMagick's convert (tools we did not
// write). Controls on a face must not cover each other, every label's text
// must fit its box, see-through controls must show the face's picture, and
// no caption or native control may stand on a plate of another colour than
// the face around it.

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/widgets/image_panel.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"
#include "support/process.h"
#include "support/screen_support.h"
#include "support/test_environment.h"

namespace window_checks {

// What names a control in a failure message.
inline std::string Describe(const wxWindow* control) {
  std::string text = wxString(control->GetClassInfo()->GetClassName()).utf8_string();
  const wxString label = control->GetLabel();
  if (!label.empty()) text += " \"" + label.utf8_string() + "\"";
  const wxRect r = control->GetRect();
  return text + " at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
         std::to_string(r.height);
}

inline std::vector<wxWindow*> VisibleChildren(const wxWindow* parent) {
  std::vector<wxWindow*> shown;
  for (wxWindow* child : parent->GetChildren()) {
    if (child->IsShown() && !child->IsTopLevel()) shown.push_back(child);
  }
  return shown;
}

// No two shown children of `parent` share a pixel.
inline void ExpectNoOverlap(const wxWindow* parent) {
  const std::vector<wxWindow*> children = VisibleChildren(parent);
  for (size_t i = 0; i < children.size(); ++i) {
    for (size_t j = i + 1; j < children.size(); ++j) {
      EXPECT_FALSE(children[i]->GetRect().Intersects(children[j]->GetRect()))
          << Describe(children[i]) << " overlaps " << Describe(children[j]);
    }
  }
}

// Every shown child lies inside the parent's client area.
inline void ExpectInside(const wxWindow* parent) {
  const wxRect client(wxPoint(0, 0), parent->GetClientSize());
  for (wxWindow* child : VisibleChildren(parent)) {
    EXPECT_TRUE(client.Contains(child->GetRect())) << Describe(child) << " leaves the client area " << client.width
                                                   << " x " << client.height;
  }
}

// Each shown label below `root` holds its text: all of its width (a label
// that ends in an ellipsis excepted) and its height, or at least all of it
// above the baseline where a larger line stands close above a smaller one.
inline void ExpectTextsFit(const wxWindow* root) {
  for (wxWindow* child : VisibleChildren(root)) {
    ExpectTextsFit(child);
    auto* label = dynamic_cast<wxStaticTextBase*>(child);
    if (label == nullptr || label->GetLabel().Strip(wxString::both).empty()) continue;
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    wxCoord width = 0, height = 0, descent = 0;
    dc.GetTextExtent(label->GetLabel(), &width, &height, &descent);
    const wxSize box = label->GetSize();
    if (!label->HasFlag(wxST_ELLIPSIZE_END)) {
      EXPECT_LE(width, box.x) << Describe(label) << ": the text is " << width << " wide";
    }
    EXPECT_LE(height - descent, box.y) << Describe(label) << ": the text is " << height << " high";
  }
}

// The whole screen, as xwd dumps it and convert turns it into a PNG.
inline wxImage Screen() {
  testing_support::TempDir dir;
  const std::string dump = dir.File("screen.xwd");
  const std::string png = dir.File("screen.png");
  auto taken = testing_support::RunProcess({"xwd", "-root", "-silent", "-out", dump});
  EXPECT_EQ(taken.exit_code, 0) << taken.errors;
  auto converted = testing_support::RunProcess({"convert", "xwd:" + dump, "png:" + png});
  EXPECT_EQ(converted.exit_code, 0) << converted.errors;
  wxImage screen;
  wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(screen.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
  // Kept for a look when asked for.
  if (const char* keep = std::getenv("VANTREL_KEEP_SCREENS")) {
    static int number = 0;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    screen.SaveFile(wxString::FromUTF8(std::string(keep) + "/" + test + "-" + std::to_string(++number) + ".png"),
                    wxBITMAP_TYPE_PNG);
  }
  return screen;
}

inline display_test::Rgb At(const wxImage& image, int x, int y) {
  return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

inline bool OnScreen(const wxImage& screen, const wxPoint& p) {
  return p.x >= 0 && p.y >= 0 && p.x < screen.GetWidth() && p.y < screen.GetHeight();
}

// Whether `seen` lies between the face's colour and the text's colour, as
// a text's antialiased edge over the face does (a plate does not).
inline bool BetweenFaceAndInk(const display_test::Rgb& seen, const display_test::Rgb& face,
                              const display_test::Rgb& ink) {
  const int span[3] = {ink.r - face.r, ink.g - face.g, ink.b - face.b};
  const int off[3] = {seen.r - face.r, seen.g - face.g, seen.b - face.b};
  int longest = 0;
  for (int c = 0; c < 3; ++c) longest = std::abs(span[c]) > std::abs(span[longest]) ? c : longest;
  const double t = span[longest] == 0 ? 0.0 : static_cast<double>(off[longest]) / span[longest];
  if (t < -0.03 || t > 1.03) return false;
  for (int c = 0; c < 3; ++c) {
    if (std::abs(off[c] - t * span[c]) > 12) return false;
  }
  return true;
}

// The face's labels and picture buttons seen on the screen: every pixel of
// a label is the face's picture there, its text's colour, or a mix of the
// two; the top corners of a picture button, where its picture leaves the
// face clear, show the face. `face` is the panel's picture file.
inline void ExpectSeeThrough(const wxImage& screen, const app::wxImagePanel* panel, const wxImage& face) {
  ASSERT_TRUE(face.IsOk());
  const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
  for (wxWindow* child : VisibleChildren(panel)) {
    const wxRect box = child->GetRect();
    if (auto* label = dynamic_cast<app::wxStaticTextTransparent*>(child)) {
      const wxColour fg = label->GetForegroundColour();
      const display_test::Rgb ink{fg.Red(), fg.Green(), fg.Blue()};
      int wrong = 0;
      std::string first;
      for (int y = box.y; y < box.GetBottom() + 1; ++y) {
        for (int x = box.x; x < box.GetRight() + 1; ++x) {
          const wxPoint p = origin + wxPoint(x, y);
          if (!OnScreen(screen, p) || x >= face.GetWidth() || y >= face.GetHeight()) continue;
          const display_test::Rgb seen = At(screen, p.x, p.y);
          if (BetweenFaceAndInk(seen, At(face, x, y), ink)) continue;
          if (wrong++ == 0) {
            std::ostringstream out;
            out << "(" << x << ", " << y << ") shows " << seen << " over the face's " << At(face, x, y);
            first = out.str();
          }
        }
      }
      EXPECT_EQ(wrong, 0) << Describe(label) << ": " << first;
    } else if (dynamic_cast<app::wxStaticBitmapTransparent*>(child) != nullptr) {
      for (const wxPoint& corner : {box.GetTopLeft(), box.GetTopRight()}) {
        const wxPoint p = origin + corner;
        if (!OnScreen(screen, p)) continue;
        EXPECT_TRUE(At(screen, p.x, p.y).Near(At(face, corner.x, corner.y), 6))
            << Describe(child) << " at its corner (" << corner.x << ", " << corner.y << "): "
            << At(screen, p.x, p.y) << " over the face's " << At(face, corner.x, corner.y);
      }
    }
  }
}

// A caption on a picture button, and a native control that paints its own
// background, stand on the colour around them: the caption's corners show
// the button beside it, the native control's the face just outside it.
inline void ExpectNoPlates(const wxImage& screen, const app::wxImagePanel* panel, const wxImage& face) {
  const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
  for (wxWindow* child : VisibleChildren(panel)) {
    if (auto* button = dynamic_cast<app::wxStaticBitmapTransparent*>(child)) {
      for (wxWindow* caption : VisibleChildren(button)) {
        const wxRect box(caption->ClientToScreen(wxPoint(0, 0)), caption->GetSize());
        // Beside the caption: inside the button when the caption leaves room
        // there, else the face just outside the button.
        const wxRect around = wxRect(box).Inflate(2);
        for (const wxPoint& inner : {box.GetTopLeft(), box.GetTopRight(), box.GetBottomLeft(), box.GetBottomRight()}) {
          const wxPoint outer(inner.x < box.x + box.width / 2 ? around.x : around.GetRight(), inner.y);
          if (!OnScreen(screen, inner) || !OnScreen(screen, outer)) continue;
          const wxPoint on_face = outer - origin;
          const bool in_button = wxRect(button->ClientToScreen(wxPoint(0, 0)), button->GetSize()).Contains(outer);
          const display_test::Rgb beside = in_button ? At(screen, outer.x, outer.y) : At(face, on_face.x, on_face.y);
          EXPECT_TRUE(At(screen, inner.x, inner.y).Near(beside, 8))
              << Describe(caption) << " on " << Describe(button) << ": its corner shows " << At(screen, inner.x, inner.y)
              << ", beside it " << beside;
        }
      }
      continue;
    }
    if (dynamic_cast<app::wxStaticTextTransparent*>(child) != nullptr) continue;
    if (!child->UseBgCol()) continue;
    const wxRect box = child->GetRect();
    const wxPoint inner = box.GetTopLeft() + wxPoint(1, 1);
    const wxPoint outer = box.GetTopLeft() - wxPoint(2, 0);
    if (!OnScreen(screen, origin + inner) || outer.x < 0) continue;
    EXPECT_TRUE(At(screen, origin.x + inner.x, origin.y + inner.y).Near(At(face, outer.x, outer.y), 8))
        << Describe(child) << " shows " << At(screen, origin.x + inner.x, origin.y + inner.y)
        << " inside, the face beside it is " << At(face, outer.x, outer.y);
  }
}

}  // namespace window_checks
