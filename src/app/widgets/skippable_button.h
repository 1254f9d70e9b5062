#pragma once
// A picture button the keyboard's Tab may pass over while it stands for
// nothing (a list's blank row), though the mouse still reaches it. GUI
// thread only.

#include <wx/bmpbuttn.h>

namespace app {

class SkippableBitmapButton : public wxBitmapButton {
 public:
  SkippableBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& position,
                        const wxSize& size, long style)
      : wxBitmapButton(parent, id, picture, position, size, style) {}

  // Whether Tab stops at the button (it does until told otherwise). The
  // toolkit's own window takes the focus only while it does, so neither a
  // click nor the toolkit's arrow-key focus moves leave it on a blank row.
  void SetKeyboardStop(bool stop);
  bool AcceptsFocusFromKeyboard() const override {
    return keyboard_stop_ && wxBitmapButton::AcceptsFocusFromKeyboard();
  }

 private:
  bool keyboard_stop_ = true;
};

}  // namespace app
