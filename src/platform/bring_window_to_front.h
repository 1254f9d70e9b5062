#pragma once
// Brings a top-level window of any program on the display to the front, by
// its title: how a second start of the program hands the user over to the
// one already running.
//
// The window is found by its exact title (_NET_WM_NAME, else WM_NAME) among
// the window manager's client list, or, where no window manager runs, among
// the root window's children. With a window manager the manager is asked to
// activate it (the _NET_ACTIVE_WINDOW request), as a pager would; without
// one the window is mapped, raised and given the input focus directly.
// Opens its own short connection to the display named by DISPLAY, so it
// needs no toolkit and works from any thread.

#include <string>

namespace platform {

// True when a window with that title was found and asked to come to the
// front; false when there is no display or no such window.
bool BringWindowToFront(const std::string& title);

}  // namespace platform
