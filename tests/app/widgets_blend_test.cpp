// The see-through buttons' picture rule, pixel by pixel. The expected
// pixels are worked out by hand from the rule's single/double precision
// steps (the 126 of alpha-128 red over white is single precision's
// 126.99999 cut toward zero).

#include "app/widgets/picture_blend.h"

#include <gtest/gtest.h>

#include "widgets_support.h"

namespace {

using widgets_test::PixelOf;
using widgets_test::Rgba;
using widgets_test::Solid;

struct BlendCase {
  const char* what;
  Rgba button;
  bool button_alpha;
  Rgba panel;
  bool panel_alpha;
  Rgba expected;
};

TEST(PictureBlend, OnePixelOverThePanel) {
  const BlendCase cases[] = {
      {"opaque button picture shows unchanged", {10, 20, 30, 255}, true, {200, 100, 50, 255}, true, {10, 20, 30, 255}},
      {"button picture without alpha counts as opaque", {10, 20, 30}, false, {200, 100, 50}, false, {10, 20, 30, 255}},
      {"transparent button pixel shows the panel", {99, 99, 99, 0}, true, {12, 34, 56, 255}, true, {12, 34, 56, 255}},
      {"transparent over a panel without alpha", {99, 99, 99, 0}, true, {12, 34, 56}, false, {12, 34, 56, 255}},
      {"alpha 128 red over white", {255, 0, 0, 128}, true, {255, 255, 255, 255}, true, {255, 126, 126, 255}},
      {"alpha 51 white over black", {255, 255, 255, 51}, true, {0, 0, 0, 255}, true, {51, 51, 51, 255}},
      {"alpha 77 orange over blue", {200, 100, 0, 77}, true, {40, 80, 160, 255}, true, {88, 86, 111, 255}},
      {"transparent over half-transparent white", {255, 255, 255, 0}, true, {255, 255, 255, 128}, true,
       {128, 128, 128, 128}},
      {"half over half", {0, 0, 255, 128}, true, {255, 255, 255, 128}, true, {63, 63, 191, 191}},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.what);
    const wxImage panel = Solid(8, 8, c.panel, c.panel_alpha);
    const wxImage button = Solid(3, 2, c.button, c.button_alpha);
    const wxImage result = app::BlendPictureOver(panel, wxRect(2, 3, 3, 2), button);
    ASSERT_EQ(result.GetWidth(), 3);
    ASSERT_EQ(result.GetHeight(), 2);
    ASSERT_TRUE(result.HasAlpha());
    for (int x = 0; x < 3; ++x) {
      for (int y = 0; y < 2; ++y) EXPECT_EQ(PixelOf(result, x, y), c.expected) << "at " << x << "," << y;
    }
  }
}

// Where the button reaches past the panel's picture (or the panel has
// none) the picture is blended over opaque black; where the button's own
// picture is smaller than the button, the panel shows through.
TEST(PictureBlend, EdgesOfThePictures) {
  const wxImage white = Solid(10, 10, {255, 255, 255, 255});
  const wxImage half_red = Solid(4, 4, {255, 0, 0, 128});
  const Rgba over_white{255, 126, 126, 255};
  const Rgba over_black{128, 0, 0, 255};

  struct EdgeCase {
    const char* what;
    wxImage panel;
    wxRect area;
    wxImage button;
    int x, y;
    Rgba expected;
  };
  const EdgeCase cases[] = {
      {"inside the panel", white, wxRect(8, 8, 4, 4), half_red, 1, 1, over_white},
      {"past the right edge", white, wxRect(8, 8, 4, 4), half_red, 2, 0, over_black},
      {"past the bottom edge", white, wxRect(8, 8, 4, 4), half_red, 0, 3, over_black},
      {"left of the panel", white, wxRect(-2, 0, 4, 4), half_red, 1, 0, over_black},
      {"panel without picture", wxImage(), wxRect(0, 0, 4, 4), half_red, 0, 0, over_black},
      {"button wider than its picture", white, wxRect(0, 0, 6, 4), half_red, 5, 2, {255, 255, 255, 255}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const wxImage result = app::BlendPictureOver(c.panel, c.area, c.button);
    ASSERT_EQ(result.GetSize(), c.area.GetSize());
    EXPECT_EQ(PixelOf(result, c.x, c.y), c.expected);
  }
}

}  // namespace
