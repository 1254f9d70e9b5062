/*
 * Waits on a background thread for an X window whose name starts with a given text to be mapped.
 * The constructor checks that a display opens and starts the thread, which searches the window
 * tree, then listens to the window it found and stores the place under the mutex. Callers poll for
 * that result, and the destructor raises the stop flag and joins.
 */
#include "support/map_watcher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const {
    if (display != nullptr) XCloseDisplay(display);
  }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Windows that go while they are looked at answer with errors: a window
// gone is simply not the one looked for. The handler is the process's: the
// one before is put back when the watch ends.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class IgnoredErrors {
 public:
  IgnoredErrors() : previous_(XSetErrorHandler(IgnoreErrors)) {}
  ~IgnoredErrors() { XSetErrorHandler(previous_); }
  IgnoredErrors(const IgnoredErrors&) = delete;
  IgnoredErrors& operator=(const IgnoredErrors&) = delete;

 private:
  XErrorHandler previous_;
};

// Direct children only; empty when the window has none or is gone. Xlib allocates the list, so it
// is copied and then freed with XFree.
std::vector<Window> ChildrenOf(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
    found.assign(children, children + count);
    XFree(children);
  }
  return found;
}

// False for a window without a name. Searching backwards from position 0 tests the beginning
// alone: "App" matches "App - file" but not "My App".
bool NameBegins(Display* display, Window window, const std::string& start) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool begins = std::string(name).rfind(start, 0) == 0;
  XFree(name);
  return begins;
}

// The window's corner on the root and its size; false when it is gone.
bool GeometryOf(Display* display, Window window, FirstMap* place) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  Window child = 0;
  // The window's own origin is translated to the root because the x and y in its attributes are
  // relative to its parent, which may be a manager's frame.
  if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &place->x, &place->y, &child)) {
    return false;
  }
  place->width = attributes.width;
  place->height = attributes.height;
  return true;
}

}  // namespace

MapWatcher::MapWatcher(std::string name_start) : name_start_(std::move(name_start)) {
  // Opened just to let watching() answer as soon as the constructor returns. The thread opens a
  // connection of its own, so no Display is shared between threads.
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) return;
  XCloseDisplay(probe);
  watching_ = true;
  thread_ = std::thread([this] { Watch(); });
}

MapWatcher::~MapWatcher() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool MapWatcher::WaitForFirstMap(int timeout_ms, FirstMap* seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The deadline is tested before the flag, so a time-out of 0 gives false even when the map has
  // already been seen.
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (seen_) {
        *seen = first_;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void MapWatcher::Watch() {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return;
  // Must stand before the first query: Xlib's default handler ends the process on an error such as
  // BadWindow, which a window destroyed during the search causes.
  const IgnoredErrors ignored;
  const Window root = DefaultRootWindow(display.get());
  std::set<Window> looked_at;
  Window watched = 0;
  auto record = [&](const FirstMap& place) {
    std::lock_guard<std::mutex> lock(mutex_);
    first_ = place;
    seen_ = true;
  };
  while (!stop_) {
    if (watched == 0) {
      // The root's children, and theirs: a window not framed yet stands
      // on the root, a framed one in its frame.
      for (Window top : ChildrenOf(display.get(), root)) {
        std::vector<Window> candidates = {top};
        for (Window inner : ChildrenOf(display.get(), top)) candidates.push_back(inner);
        for (Window candidate : candidates) {
          if (watched != 0 || !looked_at.insert(candidate).second) continue;
          if (!NameBegins(display.get(), candidate, name_start_)) continue;
          // Events are asked for before the map state is read, and XSync makes the server take the
          // request first. In the opposite order a map falling between the two steps would be
          // missed.
          XSelectInput(display.get(), candidate, StructureNotifyMask);
          XSync(display.get(), False);
          watched = candidate;
          XWindowAttributes attributes;
          // IsUnviewable counts as mapped too: the window itself is mapped, but one of its
          // ancestors is not.
          if (XGetWindowAttributes(display.get(), candidate, &attributes) != 0 &&
              attributes.map_state != IsUnmapped) {
            FirstMap place;
            if (GeometryOf(display.get(), candidate, &place)) {
              place.mapped_when_found = true;
              record(place);
              return;
            }
          }
        }
        if (watched != 0) break;
      }
      // A window named only after it was looked at is looked at again.
      if (watched == 0) looked_at.clear();
    }
    // XNextEvent blocks on an empty queue, so it is called only when XPending reports an event;
    // otherwise the stop flag would go unread and the destructor's join would hang.
    while (watched != 0 && XPending(display.get()) > 0) {
      XEvent event;
      XNextEvent(display.get(), &event);
      if (event.type == MapNotify && event.xmap.window == watched) {
        FirstMap place;
        if (GeometryOf(display.get(), watched, &place)) record(place);
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace testing_support
