#include "app/widgets/face_drag.h"

#include <wx/event.h>
#include <wx/toplevel.h>

namespace app {

void FaceDrag::Press(wxTopLevelWindow* window, const wxMouseEvent& event) {
  pointer_at_press_ = window->ClientToScreen(event.GetPosition());
  window_at_press_ = window->GetPosition();
  dragging_ = true;
  if (!window->HasCapture()) window->CaptureMouse();
}

void FaceDrag::Follow(wxTopLevelWindow* window, const wxMouseEvent& event) {
  if (!dragging_) return;
  const wxPoint pointer = window->ClientToScreen(event.GetPosition());
  window->Move(window_at_press_ + (pointer - pointer_at_press_));
}

void FaceDrag::Release(wxTopLevelWindow* window) {
  dragging_ = false;
  if (window->HasCapture()) window->ReleaseMouse();
}

}  // namespace app
