#pragma once
// Which of the program's windows has the keyboard. A window manager usually
// focuses a new window itself and picks another when the focused one goes;
// a bare X server does neither: the keyboard stays with whatever window had
// it, or falls to the root window when that one goes, and Return, Escape
// and typed text are lost. So the program hands it over itself: a window
// takes it as it appears, and one that goes while holding it passes it
// back to the window the user opened it from, or else to the program's
// topmost remaining window. GUI thread only.

#include <wx/window.h>
// After the window's header: the weak reference needs the toolkit's
// definitions first.
#include <wx/weakref.h>

#include <vector>

class wxTopLevelWindow;

namespace ui {

// From now on, each time `window` appears on the screen it shows its focus
// mark at once and is brought to the front with the keyboard focus (as the toolkit presents a window: on a
// bare server by itself, under a manager by asking the manager), unless a
// window kept on top that waits for the user stands above it: that one
// keeps the keyboard. Each time `window` goes (hidden or destroyed) while
// it holds the keyboard, the keyboard goes back to the window that held it
// when `window` was shown, the one the user opened it from
// (GiveKeyboardBack). Lives as long as the window; nothing to undo.
void TakeKeyboardWhenShown(wxTopLevelWindow* window);

// Gives the keyboard to the program's topmost shown window that may take
// it: the desktop toolkit's modal message box when one is shown, else among
// the windows handed to TakeKeyboardWhenShown that are shown and not
// disabled by a modal dialog, the ones kept on top first, then the one the
// display stacks highest. Does nothing when there is none.
void GiveKeyboardToTopWindow();

// The windows the keyboard goes back to when a window opened now goes: the
// program's window handed to TakeKeyboardWhenShown that holds the keyboard
// now (other than `except`, a toolkit widget), then the windows that one
// was opened from, nearest first; empty when none holds it.
using KeyboardTrail = std::vector<wxWeakRef<wxWindow>>;
KeyboardTrail KeyboardTrailNow(const void* except = nullptr);

// Gives the keyboard back to the first window of `trail` that is still
// shown: at once, or as it appears when it is shown again but not on the
// screen yet. When that one is shut out by a modal dialog, or none is
// left, to the topmost window (GiveKeyboardToTopWindow). Under a window
// manager the window that goes would hand the keyboard to a window of the
// manager's choice: the one kept on top, not the one the user came from.
void GiveKeyboardBack(const KeyboardTrail& trail);

// Gives the keyboard to the desktop toolkit's modal message box that is
// shown, if any: such a box is made inside the call that shows it, out of
// reach of TakeKeyboardWhenShown. Meant to run from within the box's loop.
void FocusShownMessageBox();

}  // namespace ui
