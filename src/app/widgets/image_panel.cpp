#include "app/widgets/image_panel.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>

#include "platform/thread_checks.h"
#include "ui/resources.h"

namespace app {
namespace {

wxBitmap LoadPng(const wxString& path) {
  if (path.empty() || !wxFileExists(path)) return wxBitmap();
  ui::Resources::RegisterImageHandlers();
  wxLogNull quiet;  // a broken file leaves the panel without a picture
  wxImage picture;
  if (!picture.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxBitmap();
  return wxBitmap(picture);
}

}  // namespace

wxBEGIN_EVENT_TABLE(wxImagePanel, wxPanel) EVT_PAINT(wxImagePanel::OnPaint) EVT_LEFT_DOWN(wxImagePanel::OnMouse)
    EVT_LEFT_UP(wxImagePanel::OnMouse) EVT_LEFT_DCLICK(wxImagePanel::OnMouse) EVT_MIDDLE_DOWN(wxImagePanel::OnMouse)
        EVT_MIDDLE_UP(wxImagePanel::OnMouse) EVT_MIDDLE_DCLICK(wxImagePanel::OnMouse)
            EVT_RIGHT_DOWN(wxImagePanel::OnMouse) EVT_RIGHT_UP(wxImagePanel::OnMouse)
                EVT_RIGHT_DCLICK(wxImagePanel::OnMouse) EVT_MOTION(wxImagePanel::OnMouse)
                    EVT_ENTER_WINDOW(wxImagePanel::OnMouse) EVT_LEAVE_WINDOW(wxImagePanel::OnMouse)
                        EVT_MOUSEWHEEL(wxImagePanel::OnMouse) wxEND_EVENT_TABLE()

                            wxImagePanel::wxImagePanel(wxWindow* parent, wxWindowID id, const wxString& picture_path,
                                                       const wxPoint& pos, const wxSize& size, long style,
                                                       const wxString& name)
    : parent_(parent) {
  // The whole face is painted by OnPaint; the toolkit must not erase it
  // first (that shows as flicker).
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, style, name);
  picture_ = LoadPng(picture_path);
}

wxImagePanel::~wxImagePanel() = default;

wxBitmap wxImagePanel::GetSubBitmap(const wxRect& rect) const {
  if (!picture_.IsOk()) return wxBitmap();
  const wxRect clipped = rect.Intersect(wxRect(wxPoint(0, 0), picture_.GetSize()));
  if (clipped.IsEmpty()) return wxBitmap();
  return picture_.GetSubBitmap(clipped);
}

wxSize wxImagePanel::GetBitmapSize() const { return picture_.IsOk() ? picture_.GetSize() : wxSize(0, 0); }

bool wxImagePanel::HasBitmap() const { return picture_.IsOk(); }

void wxImagePanel::OnPaint(wxPaintEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!picture_.IsOk()) {
    // A nested panel without a picture of its own takes the part of its
    // parent's picture it covers, once, and keeps it.
    auto* parent_panel = dynamic_cast<wxImagePanel*>(parent_);
    if (parent_panel == nullptr || !parent_panel->HasBitmap()) return;
    const wxBitmap part = parent_panel->GetSubBitmap(wxRect(GetPosition(), GetSize()));
    if (!part.IsOk()) return;
    picture_ = part;
  }
  dc.DrawBitmap(picture_, 0, 0, /*useMask=*/false);
}

void wxImagePanel::OnMouse(wxMouseEvent& event) {
  if (parent_ == nullptr) return;
  // In the parent's client coordinates, handled at the parent's next pass.
  wxMouseEvent moved(event);
  moved.m_x += GetPosition().x;
  moved.m_y += GetPosition().y;
  wxPostEvent(parent_, moved);
}

}  // namespace app
