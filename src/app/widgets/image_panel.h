#pragma once
// A window's face drawn from a picture. Panels nested in a pictured panel
// without a picture of their own show the part of the parent's picture they
// cover, so the face looks like one picture.
//
// On GTK the panel is a real window of its own, so it receives paint and
// mouse events. Mouse events are handed on to the parent in the parent's
// coordinates: the frames are dragged by any point of their face.
// GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

namespace app {

class wxImagePanel : public wxPanel {
 public:
  // `picture_path`: a PNG file; empty, missing or unreadable gives a panel
  // without a picture (no message). `parent` is kept to find the picture a
  // nested panel and the controls on it paint beneath themselves.
  wxImagePanel(wxWindow* parent, wxWindowID id, const wxString& picture_path,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL, const wxString& name = wxASCII_STR(wxPanelNameStr));
  ~wxImagePanel() override;

  // The part of the picture under `rect` (picture coordinates), clipped to
  // the picture; an invalid bitmap without a picture or outside it.
  wxBitmap GetSubBitmap(const wxRect& rect) const;
  // The picture's size; (0, 0) without one.
  wxSize GetBitmapSize() const;
  bool HasBitmap() const;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);

  wxBitmap picture_;  // invalid: none
  wxWindow* parent_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
