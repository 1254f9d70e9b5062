#pragma once
// Where the main window first appears: centred on the screen, a little
// above and to the left of the middle, with room kept for the desktop's
// task bar at the bottom.

#include <wx/gdicmn.h>

namespace app {

// With (W, H) the screen's size, (w, h) the window's and H' = H - 40:
// x = (W - w) / 2 - 10 when w < W, else -10; y = (H' - h) / 2 - 32 when
// h < H', else -32 (integer division).
wxPoint MainWindowPlacement(const wxSize& screen, const wxSize& window);

}  // namespace app
