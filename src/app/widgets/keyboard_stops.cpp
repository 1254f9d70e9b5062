#include "app/widgets/keyboard_stops.h"

#include <gdk/gdk.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <utility>

#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"

namespace app {
namespace {

int Modifiers(const wxKeyEvent& event) {
  return (event.ControlDown() ? wxACCEL_CTRL : 0) | (event.AltDown() ? wxACCEL_ALT : 0) |
         (event.ShiftDown() ? wxACCEL_SHIFT : 0);
}

bool IsPress(int key) { return key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE; }

}  // namespace

KeyboardStops::KeyboardStops(wxWindow* window, wxWindow* clicks_to, Order order,
                             std::vector<wxAcceleratorEntry> accelerators)
    : window_(window), clicks_to_(clicks_to), order_(std::move(order)), accelerators_(std::move(accelerators)) {
  window_->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(accelerators_.size()), accelerators_.data()));
  window_->Bind(wxEVT_SHOW, &KeyboardStops::OnShow, this);
}

KeyboardStops::~KeyboardStops() { window_->Unbind(wxEVT_SHOW, &KeyboardStops::OnShow, this); }

void KeyboardStops::OnShow(wxShowEvent& event) {
  event.Skip();
  if (event.GetEventObject() != window_) return;
  if (!event.IsShown()) {
    // Read as the window goes, while the focus is still where the user
    // left it: the button whose press hid the window.
    wxWindow* focus = wxWindow::FindFocus();
    resting_ = focus != nullptr && window_->IsDescendant(focus) ? focus : nullptr;
    return;
  }
  // Shown again, the toolkit has just put the focus on the first control
  // that takes it; the user's place wins. The window takes the keyboard
  // later: the focus given now is where its keys then go.
  if (resting_ && resting_->IsShown() && resting_->IsEnabled()) resting_->SetFocus();
}

bool KeyboardStops::IsAccelerator(const wxAcceleratorEntry& entry, const wxKeyEvent& event) {
  const int flags = entry.GetFlags() & (wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT);
  if (flags != Modifiers(event)) return false;
  if (event.GetKeyCode() == entry.GetKeyCode()) return true;
  // The toolkit names a printable key by its unshifted character; the
  // character it typed is the key's symbol as the keyboard's map gives it.
  const guint32 typed = gdk_keyval_to_unicode(event.GetRawKeyCode());
  return typed > ' ' && static_cast<int>(typed) == entry.GetKeyCode();
}

bool KeyboardStops::TakesFocusByTab(const wxWindow* control) {
  if (control == nullptr || !control->IsShown() || !control->IsEnabled()) return false;
  if (!control->AcceptsFocusFromKeyboard()) return false;
  const auto* text = dynamic_cast<const wxTextCtrl*>(control);
  return text == nullptr || text->IsEditable();
}

bool KeyboardStops::HandleKey(const wxKeyEvent& event) {
  for (const wxAcceleratorEntry& entry : accelerators_) {
    if (!IsAccelerator(entry, event)) continue;
    wxCommandEvent command(wxEVT_MENU, entry.GetCommand());
    command.SetEventObject(window_);
    window_->ProcessWindowEvent(command);
    return true;
  }
  const int key = event.GetKeyCode();
  // The toolkit's own focus chain is built once and knows nothing of the
  // see-through buttons' order. Ctrl or Alt with Tab stay the toolkit's.
  if (key == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
    MoveFocus(!event.ShiftDown());
    return true;
  }
  return IsPress(key) && PressFocusedCaption();
}

bool KeyboardStops::PressFocusedCaption() {
  // Tab may rest on a picture button's caption, which carries the button's
  // id: Return or Space there is the button's click.
  const wxWindow* focus = wxWindow::FindFocus();
  if (dynamic_cast<const wxStaticTextTransparent*>(focus) == nullptr) return false;
  const wxWindow* button = focus->GetParent();
  if (dynamic_cast<const wxStaticBitmapTransparent*>(button) == nullptr || focus->GetId() != button->GetId()) {
    return false;
  }
  wxCommandEvent click(wxEVT_BUTTON, focus->GetId());
  click.SetEventObject(const_cast<wxWindow*>(button));
  wxPostEvent(clicks_to_, click);
  return true;
}

void KeyboardStops::MoveFocus(bool forward) {
  const std::vector<wxWindow*> order = order_();
  const size_t count = order.size();
  // The stop holding the focus, or the one it is part of (a caption); none
  // of them when the face itself holds it.
  size_t at = count;
  for (const wxWindow* w = wxWindow::FindFocus(); w != nullptr && w != window_ && at == count; w = w->GetParent()) {
    at = static_cast<size_t>(std::find(order.begin(), order.end(), w) - order.begin());
  }
  for (size_t step = 1; step <= count; ++step) {
    size_t index;
    if (at == count) {
      index = forward ? step - 1 : count - step;
    } else {
      index = forward ? (at + step) % count : (at + count - step) % count;
    }
    if (TakesFocusByTab(order[index])) {
      order[index]->SetFocus();
      return;
    }
  }
}

}  // namespace app
