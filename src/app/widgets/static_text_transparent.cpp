#include "app/widgets/static_text_transparent.h"

#include <wx/dcclient.h>

#include "app/widgets/image_panel.h"
#include "platform/thread_checks.h"

namespace app {

wxBEGIN_EVENT_TABLE(wxStaticTextTransparent, wxGenericStaticText)
  EVT_LEFT_UP(wxStaticTextTransparent::OnLeftUp)
wxEND_EVENT_TABLE()

wxStaticTextTransparent::wxStaticTextTransparent(wxWindow* parent, wxWindowID id, const wxString& label,
                                                 const wxPoint& pos, const wxSize& size, long style,
                                                 const wxString& name)
    : wxGenericStaticText(parent, id, label, pos, size, style, name), parent_(parent) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The generic base binds its own painter at creation; the later binding
  // runs first and takes the event.
  Bind(wxEVT_PAINT, &wxStaticTextTransparent::OnPaint, this);
}

wxStaticTextTransparent::~wxStaticTextTransparent() = default;

int wxStaticTextTransparent::LabelX(int control_width, int text_width, long style) {
  return (style & wxALIGN_RIGHT) != 0 ? control_width - text_width : 0;
}

void wxStaticTextTransparent::OnPaint(wxPaintEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  auto* panel = dynamic_cast<wxImagePanel*>(parent_);
  if (panel != nullptr && panel->HasBitmap()) {
    const wxBitmap beneath = panel->GetSubBitmap(wxRect(GetPosition(), GetSize()));
    if (beneath.IsOk()) dc.DrawBitmap(beneath, 0, 0, /*useMask=*/false);
  }
  dc.SetTextForeground(GetForegroundColour());
  dc.SetFont(GetFont());
  wxString label = GetLabel();
  // A label told to end in an ellipsis is cut to its box, never drawn past it.
  if (HasFlag(wxST_ELLIPSIZE_END)) label = wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, GetSize().GetWidth());
  const int text_width = dc.GetTextExtent(label).GetWidth();
  dc.DrawText(label, LabelX(GetSize().GetWidth(), text_width, GetWindowStyleFlag()), 0);
}

void wxStaticTextTransparent::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  if (parent_ != nullptr) wxPostEvent(parent_, event);
}

}  // namespace app
