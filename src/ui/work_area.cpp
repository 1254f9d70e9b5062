#include "ui/work_area.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "ui/frame_place.h"

namespace ui {
namespace {

// Where a span `length` long starting at `wanted` fits within [first,
// first + room): `wanted` if it fits, else the nearest start that does, or
// `first` when the span is longer than the room.
int FitSpan(int first, int room, int wanted, int length) {
  if (length >= room) return first;
  return std::clamp(wanted, first, first + room - length);
}

}  // namespace

wxPoint FitInside(const wxRect& area, const wxPoint& wanted, const wxSize& size) {
  return wxPoint(FitSpan(area.x, area.width, wanted.x, size.x), FitSpan(area.y, area.height, wanted.y, size.y));
}

wxRect WorkAreaAt(const wxPoint& point) {
  const int found = wxDisplay::GetFromPoint(point);
  return wxDisplay(found == wxNOT_FOUND ? 0u : static_cast<unsigned>(found)).GetClientArea();
}

void MoveInsideWorkArea(wxTopLevelWindow* window, const wxPoint& wanted) {
  // The size is the frame's, the window manager's border and title bar
  // included once the toolkit knows them: the size it asks for, which the
  // server may not have taken yet.
  MoveFrame(window, FitInside(WorkAreaAt(wanted), wanted, window->GetSize()));
}

void KeepInsideWorkArea(wxTopLevelWindow* window) { MoveInsideWorkArea(window, FrameRect(window).GetPosition()); }

}  // namespace ui
