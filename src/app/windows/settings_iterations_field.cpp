#include "app/windows/settings_iterations_field.h"

namespace app {

IterationsField::IterationsField(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                                 const wxSize& size)
    : wxTextCtrl(parent, id, value, position, size, wxBORDER_SIMPLE | wxTE_CENTRE) {
  // Bound here, it runs before the text field's own "cut" handler.
  Bind(wxEVT_UPDATE_UI, &IterationsField::OnUpdateUI, this, id);
  // The theme's padding and least height are for a field of a dozen
  // characters; the box here is the field's whole room.
  GTKApplyCssStyle("entry { padding: 0; min-height: 0; }");
}

void IterationsField::OnUpdateUI(wxUpdateUIEvent& event) {
  // The update about the field itself changes nothing; a "cut" menu item
  // asking while the field has the focus is answered as usual.
  if (event.GetEventObject() != this) event.Skip();
}

}  // namespace app
