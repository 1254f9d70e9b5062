// The settings window's Tab order: one list in the order of the window's
// face, walked by the window's KeyboardStops. The toolkit's own focus chain
// is made once for the rows of the tab shown first and is not made again
// when the rows fill or empty on another tab.

#include <wx/bmpbuttn.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "app/widgets/skippable_button.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/windows/settings_frame.h"

namespace app {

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

}  // namespace app
