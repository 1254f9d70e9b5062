#include "ui/keyboard_focus.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>
#include <utility>
#include <vector>

// After the toolkit's headers: Xlib's macros would clash with their names.
#include <gdk/gdkx.h>

namespace ui {
namespace {

// Marks the toolkit widget of a window handed to TakeKeyboardWhenShown; it
// goes with the widget.
constexpr char kTakesKeyboard[] = "vantrel-takes-keyboard";
// On such a widget: the trail of windows the keyboard came from when it was
// last shown (a KeyboardTrail, freed with the widget).
constexpr char kOpenedFrom[] = "vantrel-opened-from";
// On the display: the trail of the keyboard on its way back (OnUnmapped).
constexpr char kPassing[] = "vantrel-keyboard-passing";
// How far back a trail goes: a window, the one it opened, a box of that.
constexpr size_t kTrailLength = 4;
// On such a widget: the keyboard comes back to it once it is on the screen.
constexpr char kKeyboardDue[] = "vantrel-keyboard-due";
// On such a widget: its map notice has been handled (OnMapped) and it has
// not gone since.
constexpr char kOnScreen[] = "vantrel-on-screen";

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

bool HoldsKeyboard(wxWindow* window) {
  GtkWidget* widget = window->GetHandle();
  return TakesKeyboard(widget) && (gtk_window_has_toplevel_focus(GTK_WINDOW(widget)) ||
                                   gtk_window_is_active(GTK_WINDOW(widget)));
}

// Not on the screen yet: shown, but its map notice has not been handled.
// (The toolkit's own state says mapped as soon as the notice is read, before
// OnMapped runs: a keyboard given back in between would be taken away again
// there.)
bool Withdrawn(GtkWidget* widget) { return g_object_get_data(G_OBJECT(widget), kOnScreen) == nullptr; }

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
  g_object_set_data(G_OBJECT(widget), kOnScreen, GINT_TO_POINTER(1));
  wxWindow* window = ProgramWindowOf(widget);
  if (window == nullptr) return FALSE;
  // The toolkit hides a new window's focus mark until a key moves the
  // focus; the keyboard's user must see from the start where the keys go
  // (a window's one button among them).
  gtk_window_set_focus_visible(GTK_WINDOW(widget), TRUE);
  // A window the keyboard is due to come back to (the main window back
  // from the settings it opened) takes it wherever it stands. Any other
  // window that comes up beneath one kept on top (the main window back
  // from the settings opened while the result window had the keyboard)
  // leaves that one the keyboard.
  const bool due = g_object_get_data(G_OBJECT(widget), kKeyboardDue) != nullptr;
  g_object_set_data(G_OBJECT(widget), kKeyboardDue, nullptr);
  if (MayTakeKeyboard(window) && (due || KeptOnTop(window) || !OtherKeptWindowShown(window))) {
    gtk_window_present(GTK_WINDOW(widget));
  } else {
    GiveKeyboardToTopWindow();
  }
  return FALSE;
}

KeyboardTrail* TrailOf(GtkWidget* widget) {
  return static_cast<KeyboardTrail*>(g_object_get_data(G_OBJECT(widget), kOpenedFrom));
}

void FreeTrail(gpointer data) { delete static_cast<KeyboardTrail*>(data); }

// The first window of the trail still on the screen, or on its way there;
// null when none is.
wxWindow* FirstShown(const KeyboardTrail& trail) {
  for (const wxWeakRef<wxWindow>& window : trail) {
    if (window && !window->IsBeingDeleted() && window->IsShown() && TakesKeyboard(window->GetHandle())) {
      return window.get();
    }
  }
  return nullptr;
}

// The keyboard on its way back from a window that went holding it (the
// trail it goes back along), kept on the display until it is passed on.
GObject* Display() { return G_OBJECT(gdk_display_get_default()); }

KeyboardTrail* TakePassing() {
  return static_cast<KeyboardTrail*>(g_object_steal_data(Display(), kPassing));
}

// The window is about to be shown: the window the user is in opens it. A
// window shown while the keyboard is on its way back from one that just
// went (the outcome opened by the submit form as it closes) was opened
// from where that one came from, and takes the keyboard instead.
void OnShown(GtkWidget* widget, gpointer) {
  const std::unique_ptr<KeyboardTrail> passing(TakePassing());
  KeyboardTrail trail = KeyboardTrailNow(widget);
  if (trail.empty() && passing) trail = *passing;
  g_object_set_data_full(G_OBJECT(widget), kOpenedFrom, new KeyboardTrail(std::move(trail)), FreeTrail);
}

gboolean PassKeyboardOn(gpointer) {
  // Nothing when a window shown meanwhile took it over.
  const std::unique_ptr<KeyboardTrail> trail(TakePassing());
  if (trail) GiveKeyboardBack(*trail);
  return G_SOURCE_REMOVE;
}

// The window goes. Only the keyboard it held is passed on, back to the
// window that opened it, and only once the toolkit is done with the window
// (a destroyed one is still in the lists now): a window the user works in
// elsewhere keeps it.
void OnUnmapped(GtkWidget* widget, gpointer) {
  g_object_set_data(G_OBJECT(widget), kOnScreen, nullptr);
  if (!gtk_window_has_toplevel_focus(GTK_WINDOW(widget)) && !gtk_window_is_active(GTK_WINDOW(widget))) return;
  // The window itself leads the trail: a window shown in its place before
  // the pass (the settings in the main window's) was opened from it; it is
  // passed over while it is off the screen.
  auto* passed = new KeyboardTrail{wxWeakRef<wxWindow>(ProgramWindowOf(widget))};
  if (const KeyboardTrail* trail = TrailOf(widget)) passed->insert(passed->end(), trail->begin(), trail->end());
  if (passed->size() > kTrailLength) passed->resize(kTrailLength);
  // The window it goes back to may be on its way to the screen (the main
  // window shown again as the settings go): its map notice may come before
  // the pass below, and it must not leave the keyboard to another then.
  wxWindow* back = FirstShown(*passed);
  if (back != nullptr && Withdrawn(back->GetHandle())) {
    g_object_set_data(G_OBJECT(back->GetHandle()), kKeyboardDue, GINT_TO_POINTER(1));
  }
  g_object_set_data_full(Display(), kPassing, passed, FreeTrail);
  g_idle_add(PassKeyboardOn, nullptr);
}

}  // namespace

void TakeKeyboardWhenShown(wxTopLevelWindow* window) {
  if (window == nullptr || window->GetHandle() == nullptr || !GTK_IS_WINDOW(window->GetHandle())) return;
  GtkWidget* widget = window->GetHandle();
  if (TakesKeyboard(widget)) return;
  g_object_set_data(G_OBJECT(widget), kTakesKeyboard, GINT_TO_POINTER(1));
  // The handlers keep no pointer of ours: they go with the widget.
  g_signal_connect(widget, "show", G_CALLBACK(OnShown), nullptr);
  g_signal_connect(widget, "map-event", G_CALLBACK(OnMapped), nullptr);
  g_signal_connect(widget, "unmap", G_CALLBACK(OnUnmapped), nullptr);
  // A window already on the screen when it is handed over had its map
  // notice before OnMapped could mark it: marked now, it takes the keyboard
  // back at once instead of waiting for a notice that will not come.
  GdkWindow* shown = gtk_widget_get_window(widget);
  if (gtk_widget_get_mapped(widget) && shown != nullptr &&
      (gdk_window_get_state(shown) & GDK_WINDOW_STATE_WITHDRAWN) == 0) {
    g_object_set_data(G_OBJECT(widget), kOnScreen, GINT_TO_POINTER(1));
  }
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

KeyboardTrail KeyboardTrailNow(const void* except) {
  KeyboardTrail trail;
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->IsBeingDeleted() || window->GetHandle() == except || !HoldsKeyboard(window)) continue;
    trail.emplace_back(window);
    // The window it came from, in turn, for when this one is gone by then
    // (the submit form, before the outcome it opened closes).
    if (const KeyboardTrail* earlier = TrailOf(window->GetHandle())) {
      trail.insert(trail.end(), earlier->begin(), earlier->end());
    }
    if (trail.size() > kTrailLength) trail.resize(kTrailLength);
    break;
  }
  return trail;
}

void GiveKeyboardBack(const KeyboardTrail& trail) {
  wxWindow* back = FirstShown(trail);
  // None left, or one shut out by a modal dialog opened meanwhile, which
  // keeps the user.
  if (back == nullptr || !back->IsEnabled()) {
    GiveKeyboardToTopWindow();
    return;
  }
  GtkWidget* widget = back->GetHandle();
  // Shown again in the place of the window that went: a window not on the
  // screen yet would refuse the focus, so it takes it as it appears.
  if (Withdrawn(widget)) {
    g_object_set_data(G_OBJECT(widget), kKeyboardDue, GINT_TO_POINTER(1));
    return;
  }
  gtk_window_present(GTK_WINDOW(widget));
}

void FocusShownMessageBox() {
  if (GtkWindow* box = ShownMessageBox()) gtk_window_present(box);
}

}  // namespace ui
