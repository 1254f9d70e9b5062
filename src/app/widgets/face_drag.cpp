#include "app/widgets/face_drag.h"

#include <gtk/gtk.h>
#include <wx/event.h>
#include <wx/toplevel.h>

#include "ui/frame_place.h"

namespace app {
namespace {

// Where the pointer was on the screen when the event was made. A motion's
// place is from the client's corner as it stood then, and on a busy
// machine the window may have moved since, to the motion before: the
// server's own event carries the place on the screen. An event the program
// makes itself (none from the server is being handled) is taken on the
// client's corner as it stands.
wxPoint PointerOnScreen(wxTopLevelWindow* window, const wxMouseEvent& event) {
  GdkEvent* current = gtk_get_current_event();
  if (current != nullptr) {
    const GdkEventType type = gdk_event_get_event_type(current);
    gdouble x = 0, y = 0;
    const bool pointer_event = type == GDK_MOTION_NOTIFY || type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE;
    const bool placed = pointer_event && gdk_event_get_root_coords(current, &x, &y);
    gdk_event_free(current);
    if (placed) return wxPoint(static_cast<int>(x), static_cast<int>(y));
  }
  return window->ClientToScreen(event.GetPosition());
}

}  // namespace

void FaceDrag::Press(wxTopLevelWindow* window, const wxMouseEvent& event) {
  pointer_at_press_ = PointerOnScreen(window, event);
  // The frame as the server has it: the toolkit may take its client
  // corner for it.
  window_at_press_ = ui::FrameRect(window).GetPosition();
  dragging_ = true;
  if (!window->HasCapture()) window->CaptureMouse();
}

void FaceDrag::Follow(wxTopLevelWindow* window, const wxMouseEvent& event) {
  if (!dragging_) return;
  const wxPoint pointer = PointerOnScreen(window, event);
  ui::MoveFrame(window, window_at_press_ + (pointer - pointer_at_press_));
}

void FaceDrag::Release(wxTopLevelWindow* window, const wxMouseEvent& event) {
  // The release says where the pointer ended: on a busy machine the
  // motion that took it there may never come to the window (the first
  // motions of a drag did, and the window would stay where they left it).
  if (dragging_) Follow(window, event);
  Abandon(window);
}

void FaceDrag::Abandon(wxTopLevelWindow* window) {
  dragging_ = false;
  if (window->HasCapture()) window->ReleaseMouse();
}

}  // namespace app
