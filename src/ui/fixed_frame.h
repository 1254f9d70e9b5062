#pragma once
// A window of one fixed size tells the window manager so: it can be moved,
// and closed or minimised when its style has those boxes, but never
// resized or maximised. A manager then draws no maximise button that
// would do nothing (size hints alone do not stop every manager drawing
// one).

class wxTopLevelWindow;

namespace ui {

// Tells the manager the window's functions and the title-bar buttons to
// draw for them (_MOTIF_WM_HINTS), now if the window is on the screen and
// whenever the toolkit makes it there.
void KeepFrameFixed(wxTopLevelWindow* window);

}  // namespace ui
