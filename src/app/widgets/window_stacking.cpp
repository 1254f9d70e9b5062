#include "app/widgets/window_stacking.h"

#include <dlfcn.h>
#include <wx/toplevel.h>

namespace app {

bool RaiseWithoutFocus(wxTopLevelWindow* window) {
  if (window == nullptr || !window->IsShown() || window->GetHandle() == nullptr) return false;
  // GDK's raise of the window alone, reached in the GTK libraries the
  // toolkit has loaded (two calls do not need their headers).
  using WidgetWindow = void* (*)(void*);
  using RaiseWindow = void (*)(void*);
  const auto widget_window = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  const auto raise = reinterpret_cast<RaiseWindow>(dlsym(RTLD_DEFAULT, "gdk_window_raise"));
  if (widget_window == nullptr || raise == nullptr) return false;
  void* display_window = widget_window(window->GetHandle());
  if (display_window == nullptr) return false;
  raise(display_window);
  return true;
}

}  // namespace app
