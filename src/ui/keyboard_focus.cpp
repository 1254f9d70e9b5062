#include "ui/keyboard_focus.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include <memory>
#include <vector>

// After the toolkit's headers: Xlib's macros would clash with their names.
#include <gdk/gdkx.h>

namespace ui {
namespace {

// Marks the toolkit widget of a window handed to TakeKeyboardWhenShown; it
// goes with the widget.
constexpr char kTakesKeyboard[] = "vantrel-takes-keyboard";

struct XFreer {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
using XWindowList = std::unique_ptr<Window[], XFreer>;

// The display's stacking order as the root window's children, the bottom
// first: top-level windows on a bare server, the manager's frames around
// them under a manager. Read once per decision.
class StackingOrder {
 public:
  StackingOrder() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    display_ = display;
    xdisplay_ = gdk_x11_display_get_xdisplay(display);
    root_ = DefaultRootWindow(xdisplay_);
    // A window may go away while it is looked at: its errors mean "unknown".
    gdk_x11_display_error_trap_push(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(xdisplay_, root_, &root, &parent, &children, &count) != 0) {
      XWindowList held(children);
      if (children != nullptr) stack_.assign(children, children + count);
    }
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  // The place of the widget's window in the order (higher is above); -1
  // when unknown.
  int PlaceOf(GtkWidget* widget) const {
    GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (display_ == nullptr || window == nullptr || !GDK_IS_X11_WINDOW(window)) return -1;
    gdk_x11_display_error_trap_push(display_);
    const Window top = RootChildAbove(GDK_WINDOW_XID(window));
    gdk_x11_display_error_trap_pop_ignored(display_);
    for (size_t i = 0; i < stack_.size(); ++i) {
      if (stack_[i] == top) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  // The ancestor of `window` that is a child of the root window (the window
  // itself on a bare server); 0 when the chain breaks.
  Window RootChildAbove(Window window) const {
    for (int depth = 0; depth < 16 && window != 0; ++depth) {
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(xdisplay_, window, &root, &parent, &children, &count) == 0) return 0;
      XWindowList held(children);
      if (parent == root_) return window;
      window = parent;
    }
    return 0;
  }

  GdkDisplay* display_ = nullptr;
  Display* xdisplay_ = nullptr;
  Window root_ = 0;
  std::vector<Window> stack_;
};

bool TakesKeyboard(GtkWidget* widget) {
  return widget != nullptr && GTK_IS_WINDOW(widget) && g_object_get_data(G_OBJECT(widget), kTakesKeyboard) != nullptr;
}

// Shown on the screen, not going, and not shut out by a modal dialog.
bool MayTakeKeyboard(wxWindow* window) {
  return !window->IsBeingDeleted() && window->IsShown() && window->IsEnabled() && TakesKeyboard(window->GetHandle()) &&
         gtk_widget_get_mapped(window->GetHandle());
}

bool KeptOnTop(const wxWindow* window) { return window->HasFlag(wxSTAY_ON_TOP); }

wxWindow* ProgramWindowOf(GtkWidget* widget) {
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->GetHandle() == widget) return window;
  }
  return nullptr;
}

// Another window kept on top that may have the keyboard stands shown.
bool OtherKeptWindowShown(const wxWindow* window) {
  for (wxWindow* other : wxTopLevelWindows) {
    if (other != window && KeptOnTop(other) && MayTakeKeyboard(other)) return true;
  }
  return false;
}

GtkWindow* ShownMessageBox() {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (GTK_IS_MESSAGE_DIALOG(window) && gtk_window_get_modal(window) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

// The window is on the screen (its map notice came back from the server),
// so the focus can be given to it: an unmapped window would refuse it.
gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer) {
  wxWindow* window = ProgramWindowOf(widget);
  if (window == nullptr) return FALSE;
  // The toolkit hides a new window's focus mark until a key moves the
  // focus; the keyboard's user must see from the start where the keys go
  // (a window's one button among them).
  gtk_window_set_focus_visible(GTK_WINDOW(widget), TRUE);
  // A window that comes up beneath one kept on top (the main window back
  // from the settings while the result window waits) leaves it the keyboard.
  if (MayTakeKeyboard(window) && (KeptOnTop(window) || !OtherKeptWindowShown(window))) {
    gtk_window_present(GTK_WINDOW(widget));
  } else {
    GiveKeyboardToTopWindow();
  }
  return FALSE;
}

gboolean PassKeyboardOn(gpointer) {
  GiveKeyboardToTopWindow();
  return G_SOURCE_REMOVE;
}

// The window goes. Only the keyboard it held is passed on, and only once
// the toolkit is done with the window (a destroyed one is still in the
// lists now): a window the user works in elsewhere keeps it.
void OnUnmapped(GtkWidget* widget, gpointer) {
  if (!gtk_window_has_toplevel_focus(GTK_WINDOW(widget)) && !gtk_window_is_active(GTK_WINDOW(widget))) return;
  g_idle_add(PassKeyboardOn, nullptr);
}

}  // namespace

void TakeKeyboardWhenShown(wxTopLevelWindow* window) {
  if (window == nullptr || window->GetHandle() == nullptr || !GTK_IS_WINDOW(window->GetHandle())) return;
  GtkWidget* widget = window->GetHandle();
  if (TakesKeyboard(widget)) return;
  g_object_set_data(G_OBJECT(widget), kTakesKeyboard, GINT_TO_POINTER(1));
  // The handlers keep no pointer of ours: they go with the widget.
  g_signal_connect(widget, "map-event", G_CALLBACK(OnMapped), nullptr);
  g_signal_connect(widget, "unmap", G_CALLBACK(OnUnmapped), nullptr);
}

void GiveKeyboardToTopWindow() {
  if (GtkWindow* box = ShownMessageBox()) {
    gtk_window_present(box);
    return;
  }
  const StackingOrder stacking;
  wxWindow* best = nullptr;
  bool best_kept = false;
  int best_place = -1;
  for (wxWindow* window : wxTopLevelWindows) {
    if (!MayTakeKeyboard(window)) continue;
    const bool kept = KeptOnTop(window);
    const int place = stacking.PlaceOf(window->GetHandle());
    if (best == nullptr || (kept && !best_kept) || (kept == best_kept && place > best_place)) {
      best = window;
      best_kept = kept;
      best_place = place;
    }
  }
  if (best != nullptr) gtk_window_present(GTK_WINDOW(best->GetHandle()));
}

void FocusShownMessageBox() {
  if (GtkWindow* box = ShownMessageBox()) gtk_window_present(box);
}

}  // namespace ui
