#pragma once
// The window manager's close request for a window, as its close box or
// `wmctrl -c` sends it: a _NET_CLOSE_WINDOW message to the root window,
// which the manager (openbox) turns into the WM_DELETE_WINDOW message the
// window's program receives. Unlike xdotool's windowclose, which destroys
// the window behind its program's back, the program decides what happens.

#include <string>

namespace testing_support {

// Sends the request for the window `window_id` (decimal, as xdotool prints
// it) over a display connection of its own. False when the display cannot
// be opened or the id is no number.
bool RequestCloseThroughManager(const std::string& window_id);

}  // namespace testing_support
