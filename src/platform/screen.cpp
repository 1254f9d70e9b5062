/*
 * Reads the size and pixels of the default X screen through Xlib. The free functions open a
 * connection per call and release it through a scoped handle on every return path, while
 * HeldDisplayConnection keeps one open for its lifetime.
 */
#include "platform/screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its status type with a macro; ours is platform::Status.
#undef Status

#include <memory>

namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// XDestroyImage is a macro and cannot itself serve as a deleter, hence the wrapper. unique_ptr
// skips the deleter for null.
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

// The channel's 8-bit value from a pixel, whatever the mask's width and place.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit, so the search for the lowest one below would never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  // Scales the field to 0..255. With mask 0xF800 the shift is 11 and max is 31, so a field of 16
  // gives 16 * 255 / 31 = 131.
  const unsigned long max = mask >> shift;
  return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

void GetPrimaryScreenSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  DisplayConnection display(XOpenDisplay(nullptr));
  if (!display) return;
  const int screen = DefaultScreen(display.get());
  *width = DisplayWidth(display.get(), screen);
  *height = DisplayHeight(display.get(), screen);
}

HeldDisplayConnection::HeldDisplayConnection() : display_(XOpenDisplay(nullptr)) {}

HeldDisplayConnection::~HeldDisplayConnection() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

Status CapturePrimaryScreen(ScreenPicture* picture) {
  DisplayConnection display(XOpenDisplay(nullptr));
  if (!display) return Status::NotFound("no display to capture");
  const int screen = DefaultScreen(display.get());
  const int width = DisplayWidth(display.get(), screen);
  const int height = DisplayHeight(display.get(), screen);
  // The root window covers the whole screen. The image is declared after the connection and is
  // therefore destroyed before it closes.
  ImageHandle image(XGetImage(display.get(), RootWindow(display.get(), screen), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap));
  if (!image) return Status::IOError("the display refused the screen's image");
  picture->width = width;
  picture->height = height;
  // Sized in full before the loop writes through a raw pointer: 1920 × 1080 needs 6220800 bytes.
  // Widening to size_t first keeps the product out of int.
  picture->rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  unsigned char* out = picture->rgb.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      *out++ = Channel(pixel, image->red_mask);
      *out++ = Channel(pixel, image->green_mask);
      *out++ = Channel(pixel, image->blue_mask);
    }
  }
  return Status::Ok();
}

}  // namespace platform
