/*
 * Works out the window's top-left corner from sizes alone: 1024 by 720 on 1920 by 1080 gives (438,
 * 128).
 */
#include "app/windows/main_placement.h"

namespace app {

wxPoint MainWindowPlacement(const wxSize& screen, const wxSize& window) {
  const int usable_height = screen.y - 40;
  const int x = window.x < screen.x ? (screen.x - window.x) / 2 - 10 : -10;
  const int y = window.y < usable_height ? (usable_height - window.y) / 2 - 32 : -32;
  return wxPoint(x, y);
}

}  // namespace app
