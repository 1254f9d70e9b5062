#include "ui/msg_timer_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include "platform/clock.h"
#include "ui/fixed_frame.h"
#include "ui/keyboard_focus.h"
#include "ui/resources.h"

namespace ui {
namespace {

// A window title is one line: line breaks become blanks, and none are left
// at either end.
wxString OneLine(const wxString& title) {
  wxString line = title;
  line.Replace("\r\n", " ");
  line.Replace("\n", " ");
  line.Replace("\r", " ");
  return line.Strip(wxString::both);
}

// Gives the label its font for the toolkit's measure too: a font given to a
// control reaches its style only once its window is on the screen, and
// until then the toolkit sizes the text in the desktop's font, narrower
// than the fixed-pitch one. Measured so, the dialog would open at one size
// and take another at its first tick.
void MeasureInItsOwnFont(wxStaticText* text) {
  if (!GTK_IS_LABEL(text->GetHandle())) return;
  PangoFontDescription* font = pango_font_description_from_string(text->GetFont().GetNativeFontInfoDesc().utf8_str());
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(font));
  gtk_label_set_attributes(GTK_LABEL(text->GetHandle()), attributes);
  pango_attr_list_unref(attributes);
  pango_font_description_free(font);
}

}  // namespace

wxBEGIN_EVENT_TABLE(MsgTimerDialog, wxDialog) EVT_TIMER(MsgTimerDialog::kTimerId, MsgTimerDialog::OnTimer)
    EVT_BUTTON(MsgTimerDialog::kFirstButtonId, MsgTimerDialog::OnContinue)
        EVT_BUTTON(MsgTimerDialog::kSecondButtonId, MsgTimerDialog::OnCancel) wxEND_EVENT_TABLE()

            MsgTimerDialog::MsgTimerDialog(wxWindow* parent, const wxString& title, const wxString& message,
                               const wxString& action_text, int seconds, const wxString& first_label,
                               const wxString& second_label, int default_answer, int step_seconds)
    : MsgTimerDialog(parent, title, message, action_text, seconds, first_label, second_label, default_answer,
                     step_seconds, Look()) {}

MsgTimerDialog::MsgTimerDialog(wxWindow* parent, const wxString& title, const wxString& message,
                                           const wxString& action_text, int seconds, const wxString& first_label,
                                           const wxString& second_label, int default_answer, int step_seconds,
                                           const Look& look)
    : wxDialog(parent, wxID_ANY, OneLine(title), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, look.window_name),
      message_(message),
      action_text_(action_text),
      default_answer_(default_answer),
      total_(seconds),
      remaining_(seconds),
      step_(step_seconds > 0 ? step_seconds : 1) {
  wxIcon icon = Resources::ProgramIcon();
  if (icon.IsOk()) SetIcon(icon);

  text_ = new wxStaticText(this, wxID_ANY, "blank blank");
  text_->Wrap(kWrapWidth);
  text_->SetFont(wxFont(10, look.bold_text ? wxFONTFAMILY_DEFAULT : wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                        look.bold_text ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
  MeasureInItsOwnFont(text_);
  auto* picture =
      new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(look.picture, wxART_MESSAGE_BOX, wxSize(32, 32)));
  first_ = new wxButton(this, kFirstButtonId, first_label);
  if (!second_label.empty()) second_ = new wxButton(this, kSecondButtonId, second_label);

  auto* upper = new wxBoxSizer(wxHORIZONTAL);
  upper->Add(picture, 0, wxLEFT | wxTOP, 10);
  upper->Add(text_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  if (second_ != nullptr) {
    buttons->Add(first_, 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    buttons->Add(second_, 0, wxALL, 5);
  } else {
    buttons->Add(first_, 0, wxALL, 5);
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(upper);
  column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(column);
  // Return presses the default button wherever the focus is (unless it is
  // on the other button, which Return then presses).
  (default_answer == kFirstIsDefault || second_ == nullptr ? first_ : second_)->SetDefault();
  Bind(wxEVT_CHAR_HOOK, &MsgTimerDialog::OnCharHook, this);
  TakeKeyboardWhenShown(this);

  UpdateText();
  Fit();
  // It keeps the size its text gives it: the manager offers no maximise.
  KeepFrameFixed(this);
  // Shown at once, laid out and placed. While the toolkit knows no frame
  // size for windows of this look (none has been framed yet, or openbox
  // has just announced none for one it let go), it would defer the show:
  // it makes the window on the server at its least size and asks the
  // manager for the frame, and once the answer comes maps it as the window
  // stands, before its queued size and place are passed on. On a busy
  // machine that window stayed on the screen, at the screen's top-left
  // with its text and buttons squeezed, until they were.
  m_deferShow = false;
}

MsgTimerDialog::~MsgTimerDialog() { StopTimer(); }

int MsgTimerDialog::ShowModal() {
  timer_ = std::make_unique<wxTimer>(this, kTimerId);
  timer_->StartOnce(platform::ScaledMilliseconds(step_ * 1000));
  (default_answer_ == kFirstIsDefault || second_ == nullptr ? first_ : second_)->SetFocus();
  // Over the parent's middle, or the screen's, at the size the text gave
  // (a window manager may place it by its own rule).
  Centre(wxBOTH);
  const int answer = wxDialog::ShowModal();
  // However the loop ended (a button, the count-down, the close box), no
  // tick may reach the dialog afterwards.
  StopTimer();
  return answer;
}

void MsgTimerDialog::UpdateText() {
  text_->SetLabel(wxString::Format("%s\n\n%s in %d second%s", message_, action_text_, remaining_,
                                   remaining_ == 1 ? "" : "s"));
  text_->Wrap(kWrapWidth);
  const wxSize before = GetClientSize();
  Fit();
  // A shown dialog that grew with its text would keep its left edge and
  // stand off the middle: it is centred again at its new size. The frame
  // the manager announces once it is on the screen changes the outer size
  // the toolkit reports, not the dialog's.
  if (IsShown() && GetClientSize() != before) Centre(wxBOTH);
}

wxString MsgTimerDialog::GetText() const { return text_->GetLabel(); }

void MsgTimerDialog::OnTimer(wxTimerEvent&) {
  if (!timer_) return;  // a tick already on its way when the dialog ended
  remaining_ -= step_;
  if (remaining_ >= 0) {
    UpdateText();
    if (timer_) timer_->StartOnce(platform::ScaledMilliseconds(step_ * 1000));
    return;
  }
  EndWith(DefaultAnswer());
}

void MsgTimerDialog::OnCharHook(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      // What the close box answers, in a one-button dialog too.
      EndWith(kSecondAnswer);
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
      const wxWindow* focus = FindFocus();
      if (focus != first_ && (second_ == nullptr || focus != second_)) {
        EndWith(DefaultAnswer());
        return;
      }
      break;  // the focused button takes it
    }
    default:
      break;
  }
  event.Skip();
}

void MsgTimerDialog::OnContinue(wxCommandEvent&) { EndWith(kFirstAnswer); }

void MsgTimerDialog::OnCancel(wxCommandEvent&) { EndWith(kSecondAnswer); }

void MsgTimerDialog::Abort() { EndWith(kAbortAnswer); }

void MsgTimerDialog::EndWith(int answer) {
  StopTimer();
  if (IsModal()) {
    EndModal(answer);
  } else {
    SetReturnCode(answer);
  }
}

void MsgTimerDialog::StopTimer() {
  if (!timer_) return;
  timer_->Stop();
  timer_.reset();
}

}  // namespace ui
