#pragma once
// A label that looks see-through: it paints the part of the parent panel's
// picture beneath it and its text over that, in its own font and foreground
// colour, left- or (with wxALIGN_RIGHT) right-aligned; with
// wxST_ELLIPSIZE_END a text wider than the box ends in an ellipsis inside
// it (GetLabel still gives the whole text). A left-button release
// goes on to the parent as well, so a label on a button face does not eat
// the click.
//
// Built on the generic static text, a real window on GTK, so it receives
// paint and button events. GUI thread only.

#include <wx/generic/stattextg.h>

namespace app {

class wxStaticTextTransparent : public wxGenericStaticText {
 public:
  wxStaticTextTransparent(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0, const wxString& name = wxASCII_STR(wxStaticTextNameStr));
  ~wxStaticTextTransparent() override;

  // Where the label's text run starts: 0, or flush right with wxALIGN_RIGHT.
  static int LabelX(int control_width, int text_width, long style);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  wxWindow* parent_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
