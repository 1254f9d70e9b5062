#pragma once
// The settings window's iterations field: a native text field of at most
// three characters in a box of the window's fixed layout (35 x 27 pixels).
//
// Two things of the toolkit stand in its way, and this field sets them
// aside. Its id, 5031, is the toolkit's standard "cut" command, for which
// every text field enables or disables the item asking by whether there is
// a selection to cut, and the field asks about its own id when the toolkit
// updates it at idle time: a text field without a selection would disable
// itself and take neither clicks nor Tab. And the desktop theme's padding
// and least height for a text field leave no room in this box for the
// digits, which it scrolls out of view.
//
// GUI thread only.

#include <wx/textctrl.h>

namespace app {

class IterationsField : public wxTextCtrl {
 public:
  IterationsField(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                  const wxSize& size);

 private:
  void OnUpdateUI(wxUpdateUIEvent& event);
};

}  // namespace app
