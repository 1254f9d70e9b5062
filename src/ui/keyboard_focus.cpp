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

void FocusShownMessageBox() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (GTK_IS_MESSAGE_DIALOG(window) && gtk_window_get_modal(window) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
      gtk_window_present(window);
    }
  }
  g_list_free(windows);
}

}  // namespace ui
