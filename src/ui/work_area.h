#pragma once
// Keeping windows where the user can reach them: every window and dialog
// of the program opens with its whole frame inside the work area of the
// display it is on (the screen less the desktop's panels), at the place the
// program chose for it whenever it fits there.

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace ui {

// `wanted` when a window of `size` stands wholly inside `area` there;
// otherwise the nearest place inside it. A window wider (taller) than the
// area keeps its left (top) edge, its title bar, on the area's.
wxPoint FitInside(const wxRect& area, const wxPoint& wanted, const wxSize& size);

// The work area of the display that holds `point`, or of the primary
// display when none does.
wxRect WorkAreaAt(const wxPoint& point);

// Moves `window` (its frame's top-left corner) to `wanted`, or to the
// nearest place where its whole frame lies inside the work area.
void MoveInsideWorkArea(wxTopLevelWindow* window, const wxPoint& wanted);

// Keeps `window` where it is when its whole frame lies inside the work
// area, or moves it in.
void KeepInsideWorkArea(wxTopLevelWindow* window);

}  // namespace ui
