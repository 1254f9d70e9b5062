#pragma once
// The settings window's iterations slider: the toolkit's scale, which the
// desktop theme draws alike with and without the keyboard focus. This one
// shows a dotted box around itself while it has the focus, as the window's
// other controls do.
//
// GUI thread only.

#include <wx/slider.h>

namespace app {

class IterationsSlider : public wxSlider {
 public:
  IterationsSlider(wxWindow* parent, wxWindowID id, int value, int min_value, int max_value, const wxPoint& position,
                   const wxSize& size);
};

}  // namespace app
