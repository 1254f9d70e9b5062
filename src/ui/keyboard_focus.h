#pragma once
// A window the program shows for the user to answer takes the keyboard as
// it appears. A window manager usually focuses a new window itself; a bare
// X server never does, and the keyboard stays with whatever window had it
// (Return and Escape would reach the main window instead). GUI thread only.

class wxTopLevelWindow;

namespace ui {

// From now on, each time `window` appears on the screen it is brought to
// the front with the keyboard focus (as the toolkit presents a window: on a
// bare server by itself, under a manager by asking the manager). Lives as
// long as the window; nothing to undo.
void TakeKeyboardWhenShown(wxTopLevelWindow* window);

// Gives the keyboard to the desktop toolkit's modal message box that is
// shown, if any: such a box is made inside the call that shows it, out of
// reach of TakeKeyboardWhenShown. Meant to run from within the box's loop.
void FocusShownMessageBox();

}  // namespace ui
