#include "app/widgets/picture_blend.h"

#include <algorithm>

namespace app {
namespace {

struct Pixel {
  unsigned char r = 0, g = 0, b = 0, a = 255;
};

Pixel PixelAt(const wxImage& image, int x, int y) {
  Pixel p;
  p.r = image.GetRed(x, y);
  p.g = image.GetGreen(x, y);
  p.b = image.GetBlue(x, y);
  p.a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
  return p;
}

bool Contains(const wxImage& image, int x, int y) {
  return image.IsOk() && x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight();
}

// One colour channel. The products are single precision, the weighting by
// (1 - f) and the sum double precision, the sum rounded back to single
// precision before it is scaled: the order decides the last bit, and with
// it whether 127/255 of white ends as 126 or 127.
unsigned char MixChannel(float f, float g, unsigned char background, unsigned char foreground) {
  const float weighted_background = g * (background / 255.0f);
  const float weighted_foreground = f * (foreground / 255.0f);
  const float sum = static_cast<float>(weighted_background * (1.0 - f) + weighted_foreground);
  return static_cast<unsigned char>(sum * 255.0f);
}

}  // namespace

wxImage BlendPictureOver(const wxImage& background, const wxRect& area, const wxImage& foreground) {
  const int w = std::max(area.width, 0);
  const int h = std::max(area.height, 0);
  wxImage result(w, h, /*clear=*/true);
  if (!result.IsOk()) return result;
  result.InitAlpha();
  for (int i = 0; i < w; ++i) {
    for (int j = 0; j < h; ++j) {
      const int bx = area.x + i;
      const int by = area.y + j;
      const Pixel back = Contains(background, bx, by) ? PixelAt(background, bx, by) : Pixel{};
      Pixel front;
      if (Contains(foreground, i, j)) {
        front = PixelAt(foreground, i, j);
      } else {
        front.a = 0;  // no pixel of the picture here: the background shows
      }
      const float f = front.a / 255.0f;
      const float g = back.a / 255.0f;
      const float alpha = ((1.0f - f) * g + f) * 255.0f;
      result.SetRGB(i, j, MixChannel(f, g, back.r, front.r), MixChannel(f, g, back.g, front.g),
                    MixChannel(f, g, back.b, front.b));
      result.SetAlpha(i, j, static_cast<unsigned char>(alpha));
    }
  }
  return result;
}

}  // namespace app
