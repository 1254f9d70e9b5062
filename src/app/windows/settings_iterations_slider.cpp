#include "app/windows/settings_iterations_slider.h"

namespace app {

IterationsSlider::IterationsSlider(wxWindow* parent, wxWindowID id, int value, int min_value, int max_value,
                                   const wxPoint& position, const wxSize& size)
    : wxSlider(parent, id, value, min_value, max_value, position, size, wxSL_HORIZONTAL) {
  // The box's room is kept without the focus too, so that the scale does
  // not move when the focus comes and goes.
  GTKApplyCssStyle(
      "scale { border: 1px dotted transparent; }"
      "scale:focus { border-color: #505050; }");
}

}  // namespace app
