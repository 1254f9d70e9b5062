/*
 * Implements a modal dialog that counts down and answers Continue by itself when nobody does.
 * ShowModal arms a one-shot timer, and each tick in OnTimer rewrites the text and arms the next.
 * Buttons, close box, expiry and Abort all leave through EndWith, which stops the timer before
 * giving the result. The two subclasses differ in wording and in whether a Cancel button exists.
 */
#include "controller/countdown_dialogs.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "controller/controller_ids.h"
#include "platform/clock.h"

namespace controller {
namespace {

constexpr int kCountdownTimerId = 5999;
constexpr int kFirstButtonId = 6000;
constexpr int kSecondButtonId = 6001;

}  // namespace

// A `step` of zero or less becomes 1, since otherwise the count would never fall and the dialog
// would never end by itself.
CountdownDialog::CountdownDialog(wxWindow* parent, const wxString& name, const wxString& title,
                                 const wxString& message, int seconds, int step, const wxString& action_format,
                                 bool with_cancel)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, name),
      message_(message),
      action_format_(action_format),
      total_(seconds),
      remaining_(seconds),
      step_(step > 0 ? step : 1) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX, wxSize(32, 32))),
           0, wxLEFT | wxTOP, 10);
  text_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  wxFont font = text_->GetFont();
  font.SetPointSize(10);
  font.SetWeight(wxFONTWEIGHT_BOLD);
  text_->SetFont(font);
  row->Add(text_, 1, wxLEFT | wxRIGHT | wxTOP, 10);
  top->Add(row, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kFirstButtonId, with_cancel ? "Retry" : "Ok"), 0, wxALL, 5);
  if (with_cancel) buttons->Add(new wxButton(this, kSecondButtonId, "Cancel"), 0, wxALL, 5);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  SetSizer(top);
  Bind(wxEVT_TIMER, &CountdownDialog::OnTimer, this, kCountdownTimerId);
  Bind(wxEVT_BUTTON, &CountdownDialog::OnContinue, this, kFirstButtonId);
  Bind(wxEVT_BUTTON, &CountdownDialog::OnCancel, this, kSecondButtonId);
  Bind(wxEVT_CLOSE_WINDOW, &CountdownDialog::OnClose, this);
  // Must follow SetSizer, because it fits the window through GetSizer.
  UpdateText();
}

CountdownDialog::~CountdownDialog() = default;

wxString CountdownDialog::GetShownText() const { return text_->GetLabel(); }

void CountdownDialog::UpdateText() {
  // The new label lacks the line breaks that Wrap inserts, so wrapping and fitting are repeated
  // after each change.
  text_->SetLabel(wxString::Format(action_format_, message_, remaining_, remaining_ == 1 ? "" : "s"));
  text_->Wrap(wrap_width_);
  GetSizer()->SetSizeHints(this);
  Layout();
}

int CountdownDialog::ShowModal() {
  timer_ = std::make_unique<wxTimer>(this, kCountdownTimerId);
  timer_->StartOnce(platform::ScaledMilliseconds(step_ * 1000));
  return wxDialog::ShowModal();
}

void CountdownDialog::EndWith(int result) {
  // The timer goes first, so that a late tick finds none in OnTimer and is ignored. EndModal is
  // valid only while the dialog is modal; otherwise the result is just stored.
  if (timer_) timer_->Stop();
  timer_.reset();
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
  }
}

void CountdownDialog::Abort() { EndWith(kResultAbort); }

void CountdownDialog::OnTimer(wxTimerEvent&) {
  if (!timer_) return;
  remaining_ -= step_;
  // Zero is still shown for a full step: with 3 seconds and step 1 the text reads 3, 2, 1, 0 and
  // the fourth tick ends it; with 10 and step 4 it reads 10, 6, 2 and the third tick ends it.
  if (remaining_ < 0) {
    EndWith(kResultContinue);
    return;
  }
  UpdateText();
  timer_->StartOnce(platform::ScaledMilliseconds(step_ * 1000));
}

void CountdownDialog::OnContinue(wxCommandEvent&) { EndWith(kResultContinue); }
void CountdownDialog::OnCancel(wxCommandEvent&) { EndWith(kResultCancel); }
// The close box means Cancel even where no Cancel button is shown.
void CountdownDialog::OnClose(wxCloseEvent&) { EndWith(kResultCancel); }

RetryDialog::RetryDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step)
    : CountdownDialog(parent, "RetryDialog", title, message, seconds, step, "%s\n\nAutomatic retry in %d second%s",
                      true) {}

FatalErrorDialog::FatalErrorDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds,
                                   int step)
    : CountdownDialog(parent, "FatalErrorDialog", title, message, seconds, step, "%s\n\nRebooting in %d second%s",
                      false) {}

}  // namespace controller
