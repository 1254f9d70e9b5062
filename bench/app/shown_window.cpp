/*
 * Finds a window by its exact title by walking the X server's window tree from the root, once for
 * NoShownWindow and about every millisecond for WaitForShownWindow. Both go through Shown, which
 * asks TitleOf for a window's name only once that window is viewable. Each call opens its own
 * display connection and closes it on return.
 */
#include "shown_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace bench {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

std::string TitleOf(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so at most 4096 bytes of title are read. A property of a
  // type other than UTF8_STRING yields no items, and the older name is tried below.
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
      Success) {
    // A window without the property answers Success with no items.
    if (data != nullptr && type != None && items > 0) title.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr) XFree(data);
    if (!title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// Searches the tree below `window` (toolkits put a frame or two between
// the root and the titled window).
bool Shown(Display* display, Window window, const std::string& title, int depth) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // A mapped window under an unmapped parent is not viewable and does not match. Children that
    // fail the test are searched in turn, down to four levels below the root (depth 0 to 3).
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        TitleOf(display, children[i]) == title) {
      found = true;
    } else if (depth < 3) {
      found = Shown(display, children[i], title, depth + 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool ShownNow(const std::string& title) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  return display != nullptr && Shown(display.get(), DefaultRootWindow(display.get()), title, 0);
}

}  // namespace

bool WaitForShownWindow(const std::string& title, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  // One connection serves the whole wait, so a poll costs a tree search and no new connection. A
  // timeout of 0 answers false without searching.
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (display == nullptr) return false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Shown(display.get(), DefaultRootWindow(display.get()), title, 0)) return true;
    usleep(1000);
  }
  return false;
}

bool NoShownWindow(const std::string& title) { return !ShownNow(title); }

}  // namespace bench
