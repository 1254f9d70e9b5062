#pragma once
// Raising one of the program's top-level windows above the others on the
// display without giving it the keyboard focus. The toolkit's own Raise()
// of a top-level window presents it: raised and focused, which would take
// the keyboard from the window the user is working in. GUI thread only.

class wxTopLevelWindow;

namespace app {

// Raises the shown `window` to the top of the display's stacking order.
// Under a window manager the manager keeps the order of framed windows
// (a window kept on top stays there by its own hint). False when there is
// nothing to raise.
bool RaiseWithoutFocus(wxTopLevelWindow* window);

}  // namespace app
