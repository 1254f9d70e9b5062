#include "app/widgets/static_bitmap_transparent.h"

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>

#include "app/widgets/image_panel.h"
#include "app/widgets/picture_blend.h"
#include "platform/thread_checks.h"

namespace app {

wxBEGIN_EVENT_TABLE(wxStaticBitmapTransparent, wxGenericStaticBitmap)
  EVT_ENTER_WINDOW(wxStaticBitmapTransparent::OnEnter)
  EVT_LEAVE_WINDOW(wxStaticBitmapTransparent::OnLeave)
  EVT_LEFT_DOWN(wxStaticBitmapTransparent::OnLeftDown)
  EVT_LEFT_UP(wxStaticBitmapTransparent::OnLeftUp)
  EVT_KEY_DOWN(wxStaticBitmapTransparent::OnKeyDown)
  EVT_SET_FOCUS(wxStaticBitmapTransparent::OnFocus)
  EVT_KILL_FOCUS(wxStaticBitmapTransparent::OnFocus)
wxEND_EVENT_TABLE()

wxStaticBitmapTransparent::wxStaticBitmapTransparent(wxWindow* parent, wxWindowID id, const wxBitmap& picture,
                                                     const wxPoint& pos, const wxSize& size, long style,
                                                     const wxString& name)
    : wxGenericStaticBitmap(parent, id, picture, pos, size, style, name), parent_(parent) {
  // The generic base binds its own painter at creation, and bound handlers
  // run before any event-table entry: the later binding runs first.
  Bind(wxEVT_PAINT, &wxStaticBitmapTransparent::OnPaint, this);
  if (picture.IsOk()) {
    normal_ = picture;
    Show(normal_, kNormal);
  }
  hover_ = normal_;
  pressed_ = normal_;
}

wxStaticBitmapTransparent::~wxStaticBitmapTransparent() = default;

void wxStaticBitmapTransparent::SetBitmap(const wxBitmapBundle& picture) {
  if (!picture.IsOk()) return;
  ready_ = false;
  normal_ = picture.GetBitmap(picture.GetDefaultSize());
  Show(normal_, kNormal);
}

void wxStaticBitmapTransparent::SetHoverBitmap(const wxBitmap& picture) {
  if (!picture.IsOk()) return;
  ready_ = false;
  hover_ = picture;
}

void wxStaticBitmapTransparent::SetPressedBitmap(const wxBitmap& picture) {
  if (!picture.IsOk()) return;
  ready_ = false;
  pressed_ = picture;
}

void wxStaticBitmapTransparent::ShowPressed() { Show(pressed_, kPressed); }

void wxStaticBitmapTransparent::ShowNormal() { Show(normal_, kNormal); }

wxBitmap wxStaticBitmapTransparent::BlendOverParent(const wxBitmap& picture) const {
  auto* panel = dynamic_cast<wxImagePanel*>(parent_);
  if (panel == nullptr || !picture.IsOk()) return picture;
  const wxRect area(GetPosition(), GetSize());
  // Only the part under the control is read from the panel's picture; it
  // is placed back at the control's position so that pixels the panel's
  // picture does not reach stay opaque black.
  const wxRect covered = area.Intersect(wxRect(wxPoint(0, 0), panel->GetBitmapSize()));
  wxImage background;
  wxRect where = area;
  if (!covered.IsEmpty()) {
    background = panel->GetSubBitmap(covered).ConvertToImage();
    where.x -= covered.x;
    where.y -= covered.y;
  }
  return wxBitmap(BlendPictureOver(background, where, picture.ConvertToImage()));
}

void wxStaticBitmapTransparent::Show(const wxBitmap& picture, int state) {
  state_ = state;
  // Not the base's SetBitmap: that resizes the control to the picture.
  m_bitmapBundle = wxBitmapBundle(picture);
  Refresh();
}

void wxStaticBitmapTransparent::OnPaint(wxPaintEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  wxPaintDC dc(this);
  if (!ready_) {
    // A state without a picture of its own shares the normal one: one
    // blend serves them all.
    const wxBitmap normal = normal_;
    normal_ = BlendOverParent(normal);
    hover_ = hover_.IsSameAs(normal) ? normal_ : BlendOverParent(hover_);
    pressed_ = pressed_.IsSameAs(normal) ? normal_ : BlendOverParent(pressed_);
    ready_ = true;
    const wxBitmap& shown = state_ == kHover ? hover_ : state_ == kPressed ? pressed_ : normal_;
    m_bitmapBundle = wxBitmapBundle(shown);
  }
  const wxBitmap shown = m_bitmapBundle.GetBitmap(m_bitmapBundle.GetDefaultSize());
  if (shown.IsOk()) dc.DrawBitmap(shown, 0, 0, /*useMask=*/true);
  if (keyboard_stop_ && HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, GetClientRect());
}

void wxStaticBitmapTransparent::SetKeyboardStop(bool stop) {
  keyboard_stop_ = stop;
  // The toolkit's window takes the focus only when it may.
  if (GtkWidget* widget = static_cast<GtkWidget*>(GetHandle())) gtk_widget_set_can_focus(widget, stop);
}

void wxStaticBitmapTransparent::OnFocus(wxFocusEvent& event) {
  const bool focused = event.GetEventType() == wxEVT_SET_FOCUS;
  if (ready_ && state_ != kPressed && !mouse_inside_) Show(focused ? hover_ : normal_, focused ? kHover : kNormal);
  for (wxWindow* caption : GetChildren()) {
    wxFont font = caption->GetFont();
    font.SetUnderlined(focused);
    caption->SetFont(font);
    caption->Refresh();
  }
  Refresh();
  event.Skip();
}

void wxStaticBitmapTransparent::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (keyboard_stop_ && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE)) {
    Click();
    return;
  }
  event.Skip();
}

void wxStaticBitmapTransparent::Click() {
  if (parent_ == nullptr) return;
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  wxPostEvent(parent_, click);
}

void wxStaticBitmapTransparent::OnEnter(wxMouseEvent&) {
  if (!ready_) return;
  mouse_inside_ = true;
  if (state_ != kPressed) Show(hover_, kHover);
}

void wxStaticBitmapTransparent::OnLeave(wxMouseEvent&) {
  if (!ready_) return;
  mouse_inside_ = false;
  Show(normal_, kNormal);
}

void wxStaticBitmapTransparent::PressDown() {
  left_down_ = true;
  if (ready_) Show(pressed_, kPressed);
}

void wxStaticBitmapTransparent::OnLeftDown(wxMouseEvent&) { PressDown(); }

void wxStaticBitmapTransparent::OnLeftUp(wxMouseEvent& event) {
  if (!ready_) return;
  // A press that began elsewhere still counts: the release is the click.
  if (!left_down_) PressDown();
  if (mouse_inside_) {
    Show(hover_, kHover);
  } else {
    Show(normal_, kNormal);
  }
  // The toolkit keeps delivering a pressed button's mouse events to the
  // window it was pressed in, also once the pointer left it: only a release
  // over the button is a click.
  const bool released_inside = GetClientRect().Contains(event.GetPosition());
  if (released_inside) Click();
  left_down_ = false;
}

}  // namespace app
