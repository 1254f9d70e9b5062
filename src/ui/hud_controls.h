#pragma once
// The two custom controls of the heads-up display.

#include <wx/panel.h>
#include <wx/stattext.h>

namespace ui {

// A flat progress bar: a framed track in the background colour, filled
// from the left in the foreground colour. Values are 0 … range − 1.
class ProgressBar : public wxPanel {
 public:
  ProgressBar(wxWindow* parent, wxWindowID id, int range, int value, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = "progressbar");

  // Clamped to 0 … range − 1.
  void SetValue(int value);
  int GetValue() const { return value_; }
  int GetRange() const { return range_; }
  // The filled part's width for a bar `width` pixels wide.
  int FilledWidth(int width) const;

 private:
  void OnPaint(wxPaintEvent& event);

  wxColour frame_colour_{58, 58, 58};
  int value_ = 0;
  int range_;
};

// A static text that cuts its label at the end (no ellipsis) to the room
// its parent leaves right of it, 8 pixels from the parent's edge, and
// still answers the whole label.
class wxStaticTextClipped : public wxStaticText {
 public:
  wxStaticTextClipped(wxWindow* parent, wxWindowID id, const wxString& label,
                      const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = 0, const wxString& name = wxStaticTextNameStr);

  void SetLabel(const wxString& label) override;
  wxString GetLabel() const override { return full_label_; }
  // What is shown.
  wxString GetShownLabel() const { return wxStaticText::GetLabel(); }

 private:
  wxString full_label_;
};

}  // namespace ui
