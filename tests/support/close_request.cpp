/*
 * Turns a decimal window id into a client message and sends it to the root window over a
 * short-lived X connection.
 */
#include "support/close_request.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace testing_support {

bool RequestCloseThroughManager(const std::string& window_id) {
  char* end = nullptr;
  const unsigned long window = std::strtoul(window_id.c_str(), &end, 10);
  // Parsing stops at the first character that is no digit, so "12ab" is refused; an empty id also
  // ends at the null and needs its own test.
  if (window_id.empty() || end == nullptr || *end != '\0') return false;
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return false;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display.get(), "_NET_CLOSE_WINDOW", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = CurrentTime;
  // The source: a pager or taskbar, as a user's tool is.
  message.xclient.data.l[1] = 2;
  const Status sent = XSendEvent(display.get(), DefaultRootWindow(display.get()), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &message);
  // Sending only queues the event; this flushes it and waits for the server before the connection
  // closes.
  XSync(display.get(), False);
  return sent != 0;
}

}  // namespace testing_support
