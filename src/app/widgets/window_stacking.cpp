#include "app/widgets/window_stacking.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace app {

bool RaiseWithoutFocus(wxTopLevelWindow* window) {
  if (window == nullptr || !window->IsShown() || window->GetHandle() == nullptr) return false;
  // The window alone is raised: the toolkit's own Raise also hands it the
  // keyboard focus.
  GdkWindow* display_window = gtk_widget_get_window(window->GetHandle());
  if (display_window == nullptr) return false;
  gdk_window_raise(display_window);
  return true;
}

wxWindow* ShownKeptOnTopWindow() {
  wxWindow* found = nullptr;
  // The list holds the top-level windows in the order they were made.
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->IsBeingDeleted() || !window->IsShown()) continue;
    if (window->HasFlag(wxSTAY_ON_TOP) && window->HasFlag(wxCAPTION)) found = window;
  }
  return found;
}

}  // namespace app
