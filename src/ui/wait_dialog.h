#pragma once
// The battery state's unplug window: a modeless frame with a message and a
// Cancel button. Cancel and the close request each set the result and queue
// the command event kDialogExitId for the handler (the controller); the
// window manager's close request is Cancel. It takes the keyboard when
// shown: Return and Escape are Cancel.

#include <wx/frame.h>

namespace ui {

class WaitDialog : public wxFrame {
 public:
  WaitDialog(wxEvtHandler* handler, const wxString& title, const wxString& message);

  // The battery state's close request once the power is unplugged.
  void RequestClose(int result);
  int GetResult() const { return result_; }

 private:
  void OnCancel(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  // Return and Escape are Cancel.
  void OnCharHook(wxKeyEvent& event);

  int result_;
  wxEvtHandler* handler_;
};

}  // namespace ui
