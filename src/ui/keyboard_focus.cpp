#include "ui/keyboard_focus.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace ui {
namespace {

// The window is on the screen (its map notice came back from the server),
// so the focus can be given to it: an unmapped window would refuse it.
gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer) {
  gtk_window_present(GTK_WINDOW(widget));
  return FALSE;
}

}  // namespace

void TakeKeyboardWhenShown(wxTopLevelWindow* window) {
  if (window == nullptr || window->GetHandle() == nullptr || !GTK_IS_WINDOW(window->GetHandle())) return;
  // The handler keeps no pointer of ours: it goes with the widget.
  g_signal_connect(window->GetHandle(), "map-event", G_CALLBACK(OnMapped), nullptr);
}

}  // namespace ui
