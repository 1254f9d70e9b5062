#pragma once
// Where a top-level window's frame stands, read from the X server, and
// moving it there. The toolkit's own idea of a window's place is its client
// area's corner less a frame size it caches for every window of the same
// decorations, and it takes into that cache whatever frame a manager
// announces for any such window, the nothing openbox announces for a
// window it lets go (hidden, closed) included, or the nothing there is
// before the manager has framed a first window. With that cache empty the
// toolkit reports a window's client corner as its frame's, and a window
// moved to a place read from it lands a title bar lower and a border
// further right, again at every move.

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace ui {

// The window's frame on the screen (the manager's title bar and border
// included; the window itself on a bare server), as the server has it now.
// A window not on the screen has the place and size the toolkit keeps.
wxRect FrameRect(wxTopLevelWindow* window);

// Asks for the window's frame to stand with its top-left corner at
// `position`, even where the toolkit believes it stands there already.
void MoveFrame(wxTopLevelWindow* window, const wxPoint& position);

}  // namespace ui
