#include "app/widgets/picture_blend.h"

#include <algorithm>

namespace app {
namespace {

struct Pixel {
  unsigned char r = 0, g = 0, b = 0, a = 255;
};

// Reads the pixels straight from the picture's buffers: the per-pixel
// accessors check and index every call, which costs more than the blend.
class PixelReader {
 public:
  explicit PixelReader(const wxImage& image)
      : ok_(image.IsOk()),
        width_(ok_ ? image.GetWidth() : 0),
        height_(ok_ ? image.GetHeight() : 0),
        rgb_(ok_ ? image.GetData() : nullptr),
        alpha_(ok_ && image.HasAlpha() ? image.GetAlpha() : nullptr) {}

  bool Contains(int x, int y) const { return ok_ && x >= 0 && y >= 0 && x < width_ && y < height_; }

  Pixel At(int x, int y) const {
    const long index = static_cast<long>(y) * width_ + x;
    const unsigned char* rgb = rgb_ + index * 3;
    Pixel p;
    p.r = rgb[0];
    p.g = rgb[1];
    p.b = rgb[2];
    p.a = alpha_ != nullptr ? alpha_[index] : 255;
    return p;
  }

 private:
  bool ok_;
  int width_;
  int height_;
  const unsigned char* rgb_;
  const unsigned char* alpha_;
};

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
  const PixelReader back_pixels(background);
  const PixelReader front_pixels(foreground);
  unsigned char* rgb = result.GetData();
  unsigned char* alpha_out = result.GetAlpha();
  for (int i = 0; i < w; ++i) {
    for (int j = 0; j < h; ++j) {
      const int bx = area.x + i;
      const int by = area.y + j;
      const Pixel back = back_pixels.Contains(bx, by) ? back_pixels.At(bx, by) : Pixel{};
      Pixel front;
      if (front_pixels.Contains(i, j)) {
        front = front_pixels.At(i, j);
      } else {
        front.a = 0;  // no pixel of the picture here: the background shows
      }
      const float f = front.a / 255.0f;
      const float g = back.a / 255.0f;
      const float alpha = ((1.0f - f) * g + f) * 255.0f;
      const long index = static_cast<long>(j) * w + i;
      rgb[index * 3] = MixChannel(f, g, back.r, front.r);
      rgb[index * 3 + 1] = MixChannel(f, g, back.g, front.g);
      rgb[index * 3 + 2] = MixChannel(f, g, back.b, front.b);
      alpha_out[index] = static_cast<unsigned char>(alpha);
    }
  }
  return result;
}

}  // namespace app
