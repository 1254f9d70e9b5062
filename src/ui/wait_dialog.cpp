#include "ui/wait_dialog.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/dialog_results.h"
#include "ui/keyboard_focus.h"

namespace ui {

WaitDialog::WaitDialog(wxEvtHandler* handler, const wxString& title, const wxString& message)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR, "WaitDialog"),
      result_(kResultContinue),
      handler_(handler) {
  SetBackgroundColour(wxColour(240, 240, 240));
  SetForegroundColour(wxColour(240, 240, 240));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->AddSpacer(45);
  auto* text = new wxStaticText(this, wxID_ANY, message);
  wxFont font = text->GetFont();
  font.SetPointSize(15);
  text->SetFont(font);
  text->SetForegroundColour(*wxBLACK);
  top->Add(text, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 10);
  top->AddSpacer(5);
  auto* cancel = new wxButton(this, kResultCancel, "Cancel");
  cancel->SetDefault();
  top->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 15);
  SetSizer(top);
  const wxSize button = cancel->GetBestSize();
  // The text as it is drawn, in its own font: the label's best size may
  // still be the one it had in the font it was made with.
  wxClientDC measure(text);
  measure.SetFont(font);
  const wxSize label = measure.GetMultiLineTextExtent(message);
  text->SetMinSize(label);
  const int width = button.x + label.x < 341 ? 390 : button.x + label.x + 50;
  const int height = button.y + label.y < 21 ? 120 : button.y + label.y + 100;
  // The room the contents need, inside whatever frame a window manager
  // adds: a whole-window size would lose the frame's height at the bottom.
  SetClientSize(width, height);
  Centre();
  Layout();
  Bind(wxEVT_BUTTON, &WaitDialog::OnCancel, this, kResultCancel);
  Bind(wxEVT_CLOSE_WINDOW, &WaitDialog::OnCloseWindow, this);
  Bind(wxEVT_CHAR_HOOK, &WaitDialog::OnCharHook, this);
  TakeKeyboardWhenShown(this);
}

void WaitDialog::RequestClose(int result) {
  result_ = result;
  wxQueueEvent(handler_, new wxCommandEvent(wxEVT_MENU, kDialogExitId));
}

void WaitDialog::OnCancel(wxCommandEvent&) { RequestClose(kResultCancel); }

void WaitDialog::OnCharHook(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      // Cancel is the window's only and default answer.
      RequestClose(kResultCancel);
      return;
    default:
      event.Skip();
  }
}

void WaitDialog::OnCloseWindow(wxCloseEvent& event) {
  // The controller owns the window and destroys it itself: a close request
  // (the window manager's) is the Cancel button. A close that cannot be
  // refused goes on to the toolkit.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
  RequestClose(kResultCancel);
}

}  // namespace ui
