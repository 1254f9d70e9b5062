// A shaped window's outline from its crop picture, against the region the
// toolkit itself makes from the same picture as a bitmap.

#include "app/widgets/window_shape.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include <algorithm>
#include <random>

#include "widgets_support.h"

namespace {

using widgets_test::Solid;

bool SameRegion(const wxRegion& a, const wxRegion& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  wxRegion difference = a;
  difference.Xor(b);
  return difference.IsEmpty();
}

// White corners cut off a face; a row of lone pixels on the picture's edges.
wxImage Outline() {
  wxImage picture = Solid(40, 30, {20, 40, 60}, false);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int corner = std::min(std::min(x, 39 - x), std::min(y, 29 - y));
      if (corner < 3 && (x < 3 || x > 36) && (y < 3 || y > 26)) picture.SetRGB(x, y, 255, 255, 255);
    }
  }
  for (int x = 0; x < 40; x += 2) picture.SetRGB(x, 0, 255, 255, 255);
  return picture;
}

// Speckles of white, and of colours one step from white that are kept.
wxImage Speckled() {
  wxImage picture = Solid(64, 48, {255, 255, 255}, false);
  std::mt19937 random(7);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      switch (random() % 4) {
        case 0: picture.SetRGB(x, y, 0, 0, 0); break;
        case 1: picture.SetRGB(x, y, 254, 255, 255); break;
        case 2: picture.SetRGB(x, y, 255, 255, 254); break;
        default: break;
      }
    }
  }
  return picture;
}

TEST(WindowShape, KeepsThePixelsTheToolkitKeeps) {
  const wxColour white("white");
  struct Case {
    const char* what;
    wxImage picture;
  } cases[] = {
      {"all clear", Solid(16, 8, {255, 255, 255}, false)},
      {"nothing clear", Solid(16, 8, {0, 0, 0}, false)},
      {"one pixel", Solid(1, 1, {1, 2, 3}, false)},
      {"cut corners", Outline()},
      {"speckles", Speckled()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const wxRegion expected(wxBitmap(c.picture), white, 0);
    const wxRegion shape = app::ShapeOfPicture(c.picture, white);
    EXPECT_TRUE(SameRegion(expected, shape));
    for (int y = 0; y < c.picture.GetHeight(); ++y) {
      for (int x = 0; x < c.picture.GetWidth(); ++x) {
        const bool clear = c.picture.GetRed(x, y) == 255 && c.picture.GetGreen(x, y) == 255 &&
                           c.picture.GetBlue(x, y) == 255;
        ASSERT_EQ(!clear, shape.Contains(x, y) == wxInRegion) << "at " << x << "," << y;
      }
    }
  }
}

TEST(WindowShape, NoPictureNoShape) { EXPECT_TRUE(app::ShapeOfPicture(wxImage(), wxColour("white")).IsEmpty()); }

}  // namespace
