#pragma once
// The primary screen, honest under X11: its size is the X screen's (what
// Windows reports as the primary screen's system metrics), its pixels are
// what the X server holds. Each call opens its own short connection to the
// display named by DISPLAY, so it works from any thread and needs no
// toolkit.

#include <vector>

#include "platform/status.h"

namespace platform {

// The screen's width and height in pixels; both 0 when no display can be
// reached (as Windows reports an unreadable screen).
void GetPrimaryScreenSize(int* width, int* height);

// A connection to the display named by DISPLAY, held for as long as the
// object lives. Proof that the display can be reached, kept while the toolkit
// makes its own: an X server whose last client leaves resets (or, without a
// session, ends) and drops the connections made in the meantime, so a proof
// closed at once can take the display away from what comes next.
class HeldDisplayConnection {
 public:
  HeldDisplayConnection();
  ~HeldDisplayConnection();
  HeldDisplayConnection(const HeldDisplayConnection&) = delete;
  HeldDisplayConnection& operator=(const HeldDisplayConnection&) = delete;

  bool connected() const { return display_ != nullptr; }

 private:
  void* display_;  // Xlib's Display, kept out of this header
};

// A picture of the whole screen from its top-left corner: `rgb` holds
// width × height pixels, three bytes each (red, green, blue), row by row.
struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// An error when no display can be reached or the server refuses the image.
Status CapturePrimaryScreen(ScreenPicture* picture);

}  // namespace platform
