#pragma once
// An image button that looks see-through: its normal, hover and pressed
// pictures are blended over the part of the parent panel's picture beneath
// it (at the first paint after any picture changed). A left click (press and
// release, the release over the button) posts the toolkit's button-click
// command event with the button's id to the parent window, from where it
// climbs to the frame or dialog that handles the id (and, unhandled, to the
// application object).
//
// A keyboard stop (SetKeyboardStop) takes the focus by Tab, shows its hover
// picture and a dotted box while it has it, underlines its captions (child
// texts), and Return or Space is its click.
//
// Built on the generic static bitmap, a real window on GTK, so it receives
// paint, enter/leave and button events. GUI thread only.

#include <wx/bitmap.h>
#include <wx/generic/statbmpg.h>

namespace app {

class wxStaticBitmapTransparent : public wxGenericStaticBitmap {
 public:
  // The picture states.
  static constexpr int kNormal = 0;
  static constexpr int kHover = 1;
  static constexpr int kPressed = 2;

  // A valid `picture` becomes the normal picture and is shown; the hover and
  // pressed pictures start as copies of it.
  wxStaticBitmapTransparent(wxWindow* parent, wxWindowID id, const wxBitmap& picture,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                            long style = 0, const wxString& name = wxASCII_STR(wxStaticBitmapNameStr));
  ~wxStaticBitmapTransparent() override;

  // Each ignores an invalid picture; otherwise the pictures are blended
  // again at the next paint. SetBitmap also shows the new normal picture.
  void SetBitmap(const wxBitmapBundle& picture) override;
  void SetHoverBitmap(const wxBitmap& picture);
  void SetPressedBitmap(const wxBitmap& picture);

  // Show the pressed (state 2) or normal (state 0) picture directly.
  void ShowPressed();
  void ShowNormal();

  // `picture` laid over the parent panel's picture beneath this control
  // (unchanged when the parent is not a wxImagePanel).
  wxBitmap BlendOverParent(const wxBitmap& picture) const;

  // Whether Tab stops at the control (it does not until told).
  void SetKeyboardStop(bool stop);
  bool AcceptsFocus() const override { return keyboard_stop_; }
  bool AcceptsFocusFromKeyboard() const override { return keyboard_stop_; }

  int GetState() const { return state_; }
  bool IsReady() const { return ready_; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnFocus(wxFocusEvent& event);
  // Posts the click to the parent.
  void Click();

  // Gives the control the picture to paint, without changing its size.
  void Show(const wxBitmap& picture, int state);
  void PressDown();

  wxBitmap normal_;
  wxBitmap hover_;
  wxBitmap pressed_;
  int state_ = kNormal;
  wxWindow* parent_;
  bool ready_ = false;
  bool mouse_inside_ = false;
  bool left_down_ = false;
  bool keyboard_stop_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
