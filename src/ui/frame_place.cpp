#include "ui/frame_place.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace ui {

wxRect FrameRect(wxTopLevelWindow* window) {
  GtkWidget* widget = window->GetHandle();
  GdkWindow* on_screen = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (on_screen == nullptr || !gtk_widget_get_mapped(widget)) return wxRect(window->GetPosition(), window->GetSize());
  // The client's corner on the root less the frame the manager announces
  // on this window itself (_NET_FRAME_EXTENTS), or the window's ancestor
  // on the root where none is announced: never a cached size.
  GdkRectangle frame;
  gdk_window_get_frame_extents(on_screen, &frame);
  return wxRect(frame.x, frame.y, frame.width, frame.height);
}

void MoveFrame(wxTopLevelWindow* window, const wxPoint& position) {
  // The toolkit keeps the place asked for, and passes a move on only when
  // it differs from the place it believes the window has; that belief may
  // be a client corner taken for the frame's, so the move is asked for
  // directly too. A frame's top-left corner is what a move places
  // (north-west gravity).
  window->Move(position);
  GtkWidget* widget = window->GetHandle();
  if (widget != nullptr && GTK_IS_WINDOW(widget)) gtk_window_move(GTK_WINDOW(widget), position.x, position.y);
}

}  // namespace ui
