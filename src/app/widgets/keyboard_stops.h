#pragma once
// The keyboard of a window drawn from pictures (the main and the settings
// window), whose see-through buttons the toolkit's own focus chain does not
// order: Tab and Shift+Tab walk the window's own list of stops in the order
// of its face, Return or Space on a button's caption is the button's click
// (the button itself answers them while it holds the focus), and the
// window's accelerators answer the key the user types. A window hidden
// while another stands in its place (the settings in the main window's)
// comes back with the focus where it rested, on the button that opened
// the other: the toolkit would put it on the first stop. GUI thread only.

#include <wx/accel.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

class wxKeyEvent;
class wxShowEvent;
class wxWindow;

namespace app {

class KeyboardStops {
 public:
  // Every control Tab may visit, in the order it visits them, whether it
  // may take the focus now or not (asked at every stroke: rows come and go).
  using Order = std::function<std::vector<wxWindow*>()>;

  // `window` is the top-level window, `clicks_to` where a caption's click
  // is posted (the face panel, from where it climbs as a button's does).
  // The accelerators become the window's table too.
  KeyboardStops(wxWindow* window, wxWindow* clicks_to, Order order, std::vector<wxAcceleratorEntry> accelerators);
  ~KeyboardStops();
  KeyboardStops(const KeyboardStops&) = delete;
  KeyboardStops& operator=(const KeyboardStops&) = delete;

  // For the window's char hook: true when the key was used, false when it
  // goes on (skip the event).
  bool HandleKey(const wxKeyEvent& event);

  // Gives the focus to the next (or the previous) stop that may take it
  // now, after the one holding it, going round at the ends.
  void MoveFocus(bool forward);

  // Whether the key is the entry's: the same Ctrl, Alt and Shift, and the
  // entry's key either as the toolkit names the key or as the character it
  // typed. With Shift the two differ: Ctrl+Shift+? comes as the key "/"
  // that typed "?", and an entry names the character.
  static bool IsAccelerator(const wxAcceleratorEntry& entry, const wxKeyEvent& event);

  // Whether Tab may give `control` the focus now: shown, enabled, a
  // keyboard stop, and not a text that cannot be changed.
  static bool TakesFocusByTab(const wxWindow* control);

 private:
  bool PressFocusedCaption();
  void OnShow(wxShowEvent& event);

  wxWindow* window_;
  wxWindow* clicks_to_;
  Order order_;
  std::vector<wxAcceleratorEntry> accelerators_;
  // The control that held the focus when the window was last hidden.
  wxWeakRef<wxWindow> resting_;
};

}  // namespace app
