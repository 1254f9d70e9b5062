#include "platform/bring_window_to_front.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its status type with a macro; ours is platform::Status.
#undef Status

#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

struct XFreer {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
template <typename T>
using XData = std::unique_ptr<T, XFreer>;

// Windows of other programs may go away while we look at them; Xlib's
// default answer to that error ends the process. While this lives, errors
// are ignored (the handler is process-wide, so callers are serialised).
std::mutex error_handler_mutex;
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class IgnoredXErrors {
 public:
  IgnoredXErrors() : lock_(error_handler_mutex), previous_(XSetErrorHandler(IgnoreXError)) {}
  ~IgnoredXErrors() { XSetErrorHandler(previous_); }
  IgnoredXErrors(const IgnoredXErrors&) = delete;
  IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
  int (*previous_)(Display*, XErrorEvent*);
};

// A window-list property of `window` (_NET_CLIENT_LIST, ...); empty when absent.
std::vector<Window> WindowList(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  std::vector<Window> windows;
  if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count, &after,
                         &raw) != Success) {
    return windows;
  }
  XData<unsigned char> data(raw);
  if (type != XA_WINDOW || format != 32 || raw == nullptr) return windows;
  const auto* ids = reinterpret_cast<const unsigned long*>(raw);
  windows.assign(ids, ids + count);
  return windows;
}

// A running window manager announces itself on the root window.
bool WindowManagerRuns(Display* display, Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const std::vector<Window> windows = WindowList(display, root, check);
  return !windows.empty() && windows.front() != None;
}

std::string WindowTitle(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 4096, False, utf8, &type, &format, &count, &after, &raw) ==
      Success) {
    XData<unsigned char> data(raw);
    if (type == utf8 && format == 8 && raw != nullptr) return std::string(reinterpret_cast<char*>(raw), count);
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    XData<char> owned(name);
    return name;
  }
  return std::string();
}

// The top-level windows: the manager's clients, or the root's children
// where no manager runs.
std::vector<Window> TopLevelWindows(Display* display, Window root, bool managed) {
  if (managed) return WindowList(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False));
  Window root_return = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> windows;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0) return windows;
  XData<Window> owned(children);
  if (children != nullptr) windows.assign(children, children + count);
  return windows;
}

bool IsOnScreen(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void AskManagerToActivate(Display* display, Window root, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  // Source 2 ("pager"): the user asked for it, so managers with focus
  // stealing prevention honour the request.
  event.xclient.data.l[0] = 2;
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = 0;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

bool BringWindowToFront(const std::string& title) {
  DisplayConnection display(XOpenDisplay(nullptr));
  if (!display) return false;
  IgnoredXErrors ignored;
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  const bool managed = WindowManagerRuns(d, root);
  // Several windows may carry the title (a hidden one among them): a shown
  // one is the one the user means.
  Window found = None;
  for (Window window : TopLevelWindows(d, root, managed)) {
    if (WindowTitle(d, window) != title) continue;
    if (found == None) found = window;
    if (IsOnScreen(d, window)) {
      found = window;
      break;
    }
  }
  if (found == None) return false;
  if (managed) {
    AskManagerToActivate(d, root, found);
  } else {
    XRaiseWindow(d, found);
    // Only a viewable window can take the focus.
    if (IsOnScreen(d, found)) XSetInputFocus(d, found, RevertToParent, CurrentTime);
  }
  XSync(d, False);
  return true;
}

}  // namespace platform
