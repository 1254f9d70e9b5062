#include "ui/fixed_frame.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace ui {
namespace {

struct Functions {
  GdkWMFunction functions;
  GdkWMDecoration decorations;
};

Functions FixedFunctionsOf(const wxTopLevelWindow* window) {
  int functions = GDK_FUNC_MOVE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
  if (window->HasFlag(wxSYSTEM_MENU)) decorations |= GDK_DECOR_MENU;
  if (window->HasFlag(wxMINIMIZE_BOX)) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (window->HasFlag(wxCLOSE_BOX)) functions |= GDK_FUNC_CLOSE;
  return {static_cast<GdkWMFunction>(functions), static_cast<GdkWMDecoration>(decorations)};
}

}  // namespace

void KeepFrameFixed(wxTopLevelWindow* window) {
  const Functions fixed = FixedFunctionsOf(window);
  // The toolkit keeps what it tells the manager from the style in these,
  // and tells it again whenever it makes the window, or a part of it, on
  // the screen: they must say the same.
  window->m_gdkFunc = fixed.functions;
  window->m_gdkDecor = fixed.decorations;
  GtkWidget* widget = window->GetHandle();
  GdkWindow* on_screen = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (on_screen == nullptr) return;
  gdk_window_set_functions(on_screen, fixed.functions);
  gdk_window_set_decorations(on_screen, fixed.decorations);
}

}  // namespace ui
