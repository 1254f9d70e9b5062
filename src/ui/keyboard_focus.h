#pragma once
// Which of the program's windows has the keyboard. A window manager usually
// focuses a new window itself and picks another when the focused one goes;
// a bare X server does neither: the keyboard stays with whatever window had
// it, or falls to the root window when that one goes, and Return, Escape
// and typed text are lost. So the program hands it over itself: a window
// takes it as it appears, and one that goes while holding it passes it to
// the program's topmost remaining window. GUI thread only.

class wxTopLevelWindow;

namespace ui {

// From now on, each time `window` appears on the screen it shows its focus
// mark at once and is brought to the front with the keyboard focus (as the toolkit presents a window: on a
// bare server by itself, under a manager by asking the manager), unless a
// window kept on top that waits for the user stands above it: that one
// keeps the keyboard. Each time `window` goes (hidden or destroyed) while
// it holds the keyboard, the keyboard goes to the program's topmost
// remaining window (GiveKeyboardToTopWindow). Lives as long as the window;
// nothing to undo.
void TakeKeyboardWhenShown(wxTopLevelWindow* window);

// Gives the keyboard to the program's topmost shown window that may take
// it: the desktop toolkit's modal message box when one is shown, else among
// the windows handed to TakeKeyboardWhenShown that are shown and not
// disabled by a modal dialog, the ones kept on top first, then the one the
// display stacks highest. Does nothing when there is none.
void GiveKeyboardToTopWindow();

// Gives the keyboard to the desktop toolkit's modal message box that is
// shown, if any: such a box is made inside the call that shows it, out of
// reach of TakeKeyboardWhenShown. Meant to run from within the box's loop.
void FocusShownMessageBox();

}  // namespace ui
