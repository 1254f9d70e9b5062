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

bool IsKeptOnTop(const wxWindow* window) {
  return window != nullptr && window->IsTopLevel() && window->HasFlag(wxSTAY_ON_TOP) && window->HasFlag(wxCAPTION);
}

wxWindow* ShownKeptOnTopWindow() {
  wxWindow* found = nullptr;
  // The list holds the top-level windows in the order they were made.
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->IsBeingDeleted() || !window->IsShown()) continue;
    if (IsKeptOnTop(window)) found = window;
  }
  return found;
}

void RaiseKeptOnTopWindows() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->IsBeingDeleted() || !window->IsShown() || !IsKeptOnTop(window)) continue;
    RaiseWithoutFocus(static_cast<wxTopLevelWindow*>(window));
  }
}

void StandAboveKeptOnTopWindow(wxTopLevelWindow* window) {
  const wxWindow* kept = ShownKeptOnTopWindow();
  const bool above = kept != nullptr && kept != window;
  if (above != window->HasFlag(wxSTAY_ON_TOP)) window->SetWindowStyleFlag(window->GetWindowStyleFlag() ^ wxSTAY_ON_TOP);
}

}  // namespace app
