// The settings window's Tab order: one list in the order of the window's
// face, walked by the window itself. The toolkit's own focus chain is made
// once for the rows of the tab shown first and is not made again when the
// rows fill or empty on another tab.

#include <wx/bmpbuttn.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/widgets/skippable_button.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/windows/settings_frame.h"

namespace app {
namespace {

// Whether Tab may give `control` the focus now: shown, enabled, a keyboard
// stop (a row's check button is one only while the row lists an item), and
// not a text that cannot be changed (the meter line).
bool TakesFocusByTab(const wxWindow* control) {
  if (control == nullptr || !control->IsShown() || !control->IsEnabled()) return false;
  if (!control->AcceptsFocusFromKeyboard()) return false;
  const auto* text = dynamic_cast<const wxTextCtrl*>(control);
  return text == nullptr || text->IsEditable();
}

}  // namespace

std::vector<wxWindow*> SettingsFrame::TabOrder() const {
  std::vector<wxWindow*> order = {back_button_,         exit_button_,  iterations_slider_, iterations_field_,
                                  conditioning_button_, idle_tasks_button_, project_name_,   energy_button_,
                                  meter_text_,          required_.picture,  recommended_.picture, optional_.picture};
  // A row's info picture stands left of its check button.
  for (const ItemRow& row : rows_) {
    order.push_back(row.info);
    order.push_back(row.check);
  }
  return order;
}

void SettingsFrame::MoveFocusByTab(bool forward) {
  const std::vector<wxWindow*> order = TabOrder();
  const size_t count = order.size();
  // The control holding the focus, or the one it is part of (a tab's or
  // Back's caption); none of them when the panel itself holds it.
  size_t at = count;
  for (const wxWindow* w = FindFocus(); w != nullptr && w != this && at == count; w = w->GetParent()) {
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
