/*
 * Draws a progress bar from a clamped value and cuts a label to the room its parent leaves,
 * keeping the whole text beside the shown one.
 */
#include "ui/hud_controls.h"

#include <wx/dcclient.h>

namespace ui {

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, int range, int value, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, position, size, style, name), range_(range) {
  SetForegroundColour(wxColour(125, 125, 255));
  SetBackgroundColour(wxColour(255, 255, 255));
  SetValue(value);
  Bind(wxEVT_PAINT, &ProgressBar::OnPaint, this);
}

// Only stores the value; the picture follows at the next paint. The lower clamp runs last, so a
// range of 0 gives 0, not -1.
void ProgressBar::SetValue(int value) {
  if (value >= range_) value = range_ - 1;
  if (value < 0) value = 0;
  value_ = value;
}

int ProgressBar::FilledWidth(int width) const {
  // A bar of one step has nothing to fill.
  if (range_ <= 1) return 0;
  // Two pixels stay free at each side. With width 340 and range 1000, value 500 fills 336 * 500 /
  // 999 = 168 and value 999 all 336.
  return (width - 4) * value_ / (range_ - 1);
}

void ProgressBar::OnPaint(wxPaintEvent&) {
  const wxSize size = GetClientSize();
  wxPaintDC dc(this);
  dc.Clear();
  dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(frame_colour_, 1, wxPENSTYLE_SOLID));
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetBrush(wxBrush(GetForegroundColour(), wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(GetForegroundColour(), 1, wxPENSTYLE_SOLID));
  dc.DrawRectangle(2, 2, FilledWidth(size.x), size.y - 4);
}

wxStaticTextClipped::wxStaticTextClipped(wxWindow* parent, wxWindowID id, const wxString& label,
                                         const wxPoint& position, const wxSize& size, long style,
                                         const wxString& name)
    : wxStaticText(parent, id, label, position, size, style, name) {
  // The base constructor leaves full_label_ empty, so the label is set again here.
  SetLabel(label);
}

// The cut uses the position and parent width of this moment; a later layout does not redo it.
void wxStaticTextClipped::SetLabel(const wxString& label) {
  full_label_ = label;
  const int room = GetParent()->GetSize().x - GetPosition().x - 8;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  wxString shown = label;
  while (!shown.empty() && dc.GetTextExtent(shown).x > room) shown.RemoveLast();
  wxStaticText::SetLabel(shown);
}

}  // namespace ui
