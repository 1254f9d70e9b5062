#include "app/widgets/face_drag.h"

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace app {

void FaceDrag::Press(wxTopLevelWindow* window, const wxMouseEvent& event) {
  pointer_at_press_ = window->ClientToScreen(event.GetPosition());
  window_at_press_ = window->GetPosition();
  dragging_ = true;
  if (!window->HasCapture()) window->CaptureMouse();
}

void FaceDrag::Follow(wxTopLevelWindow* window) {
  if (!dragging_) return;
  // A motion's place is from the client's corner as it stood when the
  // pointer moved, and the window has moved since: the pointer is asked
  // where it is now.
  window->Move(window_at_press_ + (wxGetMousePosition() - pointer_at_press_));
}

void FaceDrag::Release(wxTopLevelWindow* window) {
  dragging_ = false;
  if (window->HasCapture()) window->ReleaseMouse();
}

}  // namespace app
