#pragma once
// What the widgets' tests share: a guard that turns the toolkit's assertion
// dialogs into test failures (a dialog would wait for a person), running the
// toolkit until something holds, and pictures made in memory.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <string>

#include "support/screen_support.h"

namespace widgets_test {

// While alive, a failed toolkit assertion fails the test instead of
// showing a dialog.
class AssertionsFail {
 public:
  AssertionsFail() : previous_(wxSetAssertHandler(&Fail)) {}
  ~AssertionsFail() { wxSetAssertHandler(previous_); }
  AssertionsFail(const AssertionsFail&) = delete;
  AssertionsFail& operator=(const AssertionsFail&) = delete;

 private:
  static void Fail(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
    ADD_FAILURE() << "toolkit assertion " << cond << " (" << msg << ") in " << func << " at " << file << ":"
                  << line;
  }
  wxAssertHandler_t previous_;
};

// Runs the toolkit, repaints included, until something holds.
using display_test::Pump;
using display_test::WaitUntil;

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Rgba& o) const { return !(*this == o); }
};
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", a " << c.a << ")";
}

// A picture of one colour; with alpha when `alpha` is not negative.
inline wxImage Solid(int width, int height, Rgba colour, bool with_alpha = true) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), colour.r, colour.g, colour.b);
  if (with_alpha) {
    image.InitAlpha();
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) image.SetAlpha(x, y, colour.a);
    }
  }
  return image;
}

inline Rgba PixelOf(const wxImage& image, int x, int y) {
  return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
          image.HasAlpha() ? image.GetAlpha(x, y) : 255};
}

inline bool SavePng(const wxImage& image, const std::string& path) {
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  return image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

}  // namespace widgets_test
