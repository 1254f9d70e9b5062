#pragma once
// Raising one of the program's top-level windows above the others on the
// display without giving it the keyboard focus, and finding the window a
// box must stand above. The toolkit's own Raise() of a top-level window
// presents it: raised and focused, which would take the keyboard from the
// window the user is working in. GUI thread only.

class wxTopLevelWindow;
class wxWindow;

namespace app {

// Raises the shown `window` to the top of the display's stacking order.
// Under a window manager the manager keeps the order of framed windows
// (a window kept on top stays there by its own hint). False when there is
// nothing to raise.
bool RaiseWithoutFocus(wxTopLevelWindow* window);

// The program's shown window that is kept above the others and waits for
// the user (a caption of its own: the run's result window, a count-down;
// never the heads-up display), the latest made when there are several;
// null when none is shown. A box opened meanwhile belongs above it: under
// a window manager any other box would open beneath it, out of reach.
wxWindow* ShownKeptOnTopWindow();

// Raises the program's shown windows kept above the others that wait for
// the user (as ShownKeptOnTopWindow finds them) over the rest, in the order
// they were made: a later one, opened over an earlier one, stays above it.
void RaiseKeptOnTopWindows();

// Readies `window` (one of the program's own windows, not a box) to be
// shown as a box opened meanwhile is: while a window kept on top waits for
// the user, kept on top itself, so that it opens above that one and takes
// the keyboard (under a window manager a plain window would open beneath
// it, covered, and leave it the keyboard); a plain window again once none
// waits.
void StandAboveKeptOnTopWindow(wxTopLevelWindow* window);

// Whether `window` is one of those windows.
bool IsKeptOnTop(const wxWindow* window);

}  // namespace app
