#include "app/windows/settings_iterations_slider.h"

namespace app {

IterationsSlider::IterationsSlider(wxWindow* parent, wxWindowID id, int value, int min_value, int max_value,
                                   const wxPoint& position, const wxSize& size)
    : wxSlider(parent, id, value, min_value, max_value, position, size, wxSL_HORIZONTAL) {
  // A ring drawn outside the trough, as a shadow, takes no room from the
  // scale: a border would, and the scale then draws neither trough nor knob
  // in its box of the window's fixed layout.
  GTKApplyCssStyle(
      "scale:focus trough { box-shadow: 0 0 0 3px #61b9f9; }"
      "scale:focus slider { border-color: #61b9f9; }");
}

}  // namespace app
